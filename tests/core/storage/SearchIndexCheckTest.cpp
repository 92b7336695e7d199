// The search index is compared with every row whenever the file may have been changed behind
// the program's back: a history copied through `sqlite3 .dump`, which numbers the rows anew
// past a deleted one, or a dump edited before it is loaded. Whatever the change, every row is
// then found by its text as a plain substring search finds it, before the index is trusted
// (every row compared) and through it after.
#include "core/storage/SearchIndexCheck.h"
#include "core/storage/SessionRecord.h"
#include "core/support/Log.h"
#include "core/support/Unicode.h"
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tandle::test {
namespace {

// The token that only row i holds.
std::string token(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "#%05d#", i);
    return text;
}

std::vector<ClipboardItem> entries(int count) {
    std::vector<ClipboardItem> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(textItem("entry " + token(i) + " of the history", i));
    return rows;
}

// How many of `queries` a search answers otherwise than a plain substring search of every row's
// values, folded as the search folds them, newest first (each one is reported).
int oracleMismatches(SQLiteHistoryDatabase& db, const std::vector<std::string>& queries) {
    const auto rows = db.fetchAll(); // newest first, whole values
    std::vector<std::vector<std::string>> folded;
    for (const auto& row : rows) {
        folded.emplace_back();
        for (const auto& value :
             {row.text, row.ocrText, row.fileName, row.filePath, row.sourceAppName})
            if (value)
                folded.back().push_back(unicode::foldCase(*value));
    }
    int mismatches = 0;
    for (const auto& query : queries) {
        const std::string needle = unicode::foldCase(unicode::trimWhiteSpace(query));
        std::vector<Uuid> expected;
        for (std::size_t r = 0; r < rows.size() && expected.size() < 100; ++r)
            if (std::any_of(folded[r].begin(), folded[r].end(), [&](const std::string& value) {
                    return value.find(needle) != std::string::npos;
                }))
                expected.push_back(rows[r].id);
        const auto found = idsOf(db.fetchPage(100, std::nullopt, std::nullopt, ItemCategory::all,
                                              query, std::nullopt, std::nullopt));
        if (found != expected) {
            ++mismatches;
            ADD_FAILURE() << "\"" << query.substr(0, 40) << "\": " << found.size() << " found, "
                          << expected.size() << " expected";
        }
    }
    return mismatches;
}

// The file as `sqlite3 FILE .dump` writes it.
std::string dumpOf(const std::filesystem::path& file) {
    const auto text = file.parent_path() / "dump.sql";
    EXPECT_EQ(
        std::system(("sqlite3 '" + file.string() + "' .dump > '" + text.string() + "'").c_str()),
        0);
    std::ifstream in(text);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A new file made from a dump's text, as `sqlite3 COPY < dump.sql` makes it.
std::filesystem::path loaded(const std::filesystem::path& folder, const std::string& dump) {
    std::filesystem::create_directories(folder);
    const auto copy = folder / "copy.sqlite3";
    const auto text = folder / "loaded.sql";
    std::ofstream(text) << dump;
    EXPECT_EQ(std::system(("sqlite3 '" + copy.string() + "' < '" + text.string() + "'").c_str()),
              0);
    return copy;
}

// Replaces `from` by `to` in the dump's lines that insert a row of `items`, as a user editing
// the rows of the dump does.
void editRows(std::string& dump, const std::string& from, const std::string& to) {
    std::istringstream lines(dump);
    std::string edited, line;
    int replaced = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("INSERT INTO items VALUES", 0) == 0)
            for (auto at = line.find(from); at != std::string::npos;
                 at = line.find(from, at + to.size())) {
                line.replace(at, from.size(), to);
                ++replaced;
            }
        edited += line + "\n";
    }
    EXPECT_EQ(replaced, 1) << from;
    dump = std::move(edited);
}

// Changes the file as a tool that goes around the triggers (a dump loaded before them): they are
// dropped for the change and made again as they were.
void changeBehindTheBack(const std::filesystem::path& file, const std::string& sql) {
    RawSqlite raw(file);
    const std::string triggers =
        " FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'items_search_list_%' ORDER BY "
        "name;";
    const auto names = raw.column("SELECT name" + triggers);
    const auto made = raw.column("SELECT sql" + triggers);
    ASSERT_EQ(names.size(), 4u);
    for (const auto& name : names)
        raw.exec("DROP TRIGGER " + name + ";");
    raw.exec(sql);
    for (const auto& trigger : made)
        raw.exec(trigger + ";");
}

using SearchIndexCheckTest = HistoryDatabaseTest;

// The user deleted an item 100 rows back and made five copies without a search (all listed for
// the index, not indexed), then copied the history through a dump: the dump numbers every row
// past the deleted one anew, and indexing the listed rows at the copy's opening brings back the
// index's row count and highest number, though 99 rows are held under another row's number.
TEST_F(SearchIndexCheckTest, DumpCopyAfterADeletionAndCopiesNotSearchedFindsEveryRow) {
    const int rows = 2000;
    auto history = entries(rows);
    ASSERT_TRUE(db->insertBatch(history));
    buildSearchIndex(*db);
    ASSERT_TRUE(db->deleteItem(history[rows - 100].id));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(db->insert(textItem("copy " + token(rows + i) + " made after", rows + i)));
    db->close();

    SQLiteHistoryDatabase copied(loaded(dir / "copy", dumpOf(file)));
    ASSERT_FALSE(copied.open().has_value());
    EXPECT_FALSE(copied.hasSearchIndex());
    EXPECT_TRUE(copied.searchIndexBuildOwed());
    std::vector<std::string> everyRow;
    for (int i = 0; i < rows + 5; ++i)
        everyRow.push_back(token(i));
    // Until the comparison has run, every row is compared: the renumbered ones and some others.
    std::vector<std::string> some(everyRow.begin() + rows - 120, everyRow.end());
    for (int i = 0; i < rows - 120; i += 97)
        some.push_back(token(i));
    EXPECT_EQ(oracleMismatches(copied, some), 0) << "before the comparison";
    buildSearchIndex(copied);
    ASSERT_TRUE(copied.hasSearchIndex());
    EXPECT_EQ(oracleMismatches(copied, everyRow), 0) << "through the index";
}

// Rows changed in the dump's text before it is loaded keep their numbers: thirteen of them in
// the middle of the history, and a long text changed deep in its pieces to a text of the same
// length. Each is found by its new text only.
TEST_F(SearchIndexCheckTest, DumpEditedBeforeLoadingFindsEveryRowByItsNewText) {
    const int rows = 2000;
    auto history = entries(rows);
    std::string log;
    while (log.size() < 100'000)
        log += "12:00:01 INFO request handled in 12 ms\n";
    log.replace(80'000, 15, "alpha-marker-77");
    history.push_back(textItem(log, rows / 2 + 0.5));
    ASSERT_TRUE(db->insertBatch(history));
    buildSearchIndex(*db);
    ASSERT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_piece_pending;"), "0");
    db->close();

    std::string dump = dumpOf(file);
    std::vector<std::string> queries;
    for (int i = 1050; i < 1063; ++i) { // rowids 1051 to 1063
        // Of the same length and of another.
        const std::string now = (i % 2 ? "fixed " : "rewritten ") + token(i);
        editRows(dump, "entry " + token(i), now);
        queries.insert(queries.end(), {now, "entry " + token(i)});
    }
    editRows(dump, "alpha-marker-77", "omega-marker-77");
    queries.insert(queries.end(), {"alpha-marker", "omega-marker-77", "handled in 12"});
    for (int i = 0; i < rows; ++i)
        queries.push_back(token(i));

    SQLiteHistoryDatabase copied(loaded(dir / "copy", dump));
    ASSERT_FALSE(copied.open().has_value());
    EXPECT_FALSE(copied.hasSearchIndex());
    EXPECT_EQ(
        oracleMismatches(copied, std::vector<std::string>(queries.begin(), queries.begin() + 29)),
        0)
        << "before the comparison";
    buildSearchIndex(copied);
    ASSERT_TRUE(copied.hasSearchIndex());
    EXPECT_EQ(oracleMismatches(copied, queries), 0) << "through the index";
}

// A comparison of the index with the rows, after each change a tool could make behind the
// program's back: it finds every change to what the index holds, and none that the index has
// yet to take (a listed row, a long value past the pieces indexed so far).
TEST_F(SearchIndexCheckTest, TheComparisonFindsEveryChangeBehindTheProgramsBack) {
    std::string log;
    while (log.size() < 1'000'000)
        log += "12:00:01 INFO request handled in 12 ms\n";
    log.resize(1'000'000);
    auto image = imageItem("shot.png", 2048, 3);
    image.ocrText = "Recognised WORDS";
    auto document = fileItem("/home/user/Documents/Quarterly report.pdf", 4);
    document.sourceAppName = "Files";
    auto history = entries(40);
    for (auto item : {textItem(std::string("before\0after", 12), 41), image, document,
                      textItem(log.substr(0, 200'000), 44)})
        history.push_back(std::move(item));
    ASSERT_TRUE(db->insertBatch(history));
    buildSearchIndex(*db);
    // A long text whose pieces are under way: the next search indexes the row and the first of
    // its pieces, a build apart the rest.
    ASSERT_TRUE(db->insert(textItem(log, 45)));
    db->fetchPage(1, std::nullopt, std::nullopt, ItemCategory::all, "zzqx", std::nullopt,
                  std::nullopt);
    const auto resumeAt = std::stoll(
        RawSqlite(file).scalar("SELECT next_start FROM items_search_piece_pending;").c_str());
    ASSERT_GT(resumeAt, 100'000);
    ASSERT_LT(resumeAt, 900'000);
    ASSERT_TRUE(db->insert(textItem("listed, not indexed", 46)));
    db->close();
    const auto sound = dir / "sound.sqlite3";
    std::filesystem::copy_file(file, sound);

    const auto row = [](const std::string& text) {
        return "(SELECT rowid FROM items WHERE text LIKE '" + text + "')";
    };
    const struct {
        const char* name;
        std::string change;
        SearchIndexVerdict verdict;
    } cases[] = {
        {"nothing", "SELECT 1;", SearchIndexVerdict::describesRows},
        {"a text, same length",
         "UPDATE items SET text = 'entry #00007# of the hestory' WHERE rowid = " +
             row("entry #00007#%") + ";",
         SearchIndexVerdict::differs},
        {"a text after its NUL",
         "UPDATE items SET text = CAST(X'6265666F726500616674657221' AS TEXT) WHERE rowid = " +
             row("before%") + ";",
         SearchIndexVerdict::differs},
        {"a recognised text",
         "UPDATE items SET ocr_text = 'recognised words' WHERE kind = 'image';",
         SearchIndexVerdict::differs},
        {"a file path", "UPDATE items SET file_path = '/tmp/x.pdf' WHERE kind = 'file';",
         SearchIndexVerdict::differs},
        {"an application name", "UPDATE items SET source_app_name = NULL WHERE kind = 'file';",
         SearchIndexVerdict::differs},
        {"a number for a text",
         "UPDATE items SET text = 7 WHERE rowid = " + row("entry #00008#%") + ";",
         SearchIndexVerdict::differs},
        {"a long text deep in its pieces, same length",
         "UPDATE items SET text = substr(text, 1, 150000) || 'X' || substr(text, 150002) WHERE "
         "length(text) = 200000;",
         SearchIndexVerdict::differs},
        {"a long text at its start, same length",
         "UPDATE items SET text = 'X' || substr(text, 2) WHERE length(text) = 200000;",
         SearchIndexVerdict::differs},
        {"a long text under way, in its pieces indexed",
         "UPDATE items SET text = substr(text, 1, 90000) || 'X' || substr(text, 90002) WHERE "
         "length(text) = 1000000;",
         SearchIndexVerdict::differs},
        {"a long text under way, past its pieces indexed",
         "UPDATE items SET text = substr(text, 1, 950000) || 'X' || substr(text, 950002) WHERE "
         "length(text) = 1000000;",
         SearchIndexVerdict::describesRows},
        {"a listed row", "UPDATE items SET text = 'listed, changed' WHERE text LIKE 'listed%';",
         SearchIndexVerdict::describesRows},
        {"a row added",
         "INSERT INTO items (id, kind, text, created_at) VALUES "
         "('11111111-2222-3333-4444-555555555555', 'text', 'by hand', 30);",
         SearchIndexVerdict::differs},
        {"a row deleted", "DELETE FROM items WHERE rowid = " + row("entry #00009#%") + ";",
         SearchIndexVerdict::differs},
        {"rows renumbered", "UPDATE items SET rowid = rowid + 1000 WHERE rowid > 20;",
         SearchIndexVerdict::differs},
        {"two rows swapped",
         "UPDATE items SET rowid = -1 WHERE rowid = 3; UPDATE items SET rowid = 3 WHERE rowid = "
         "4; UPDATE items SET rowid = 4 WHERE rowid = -1;",
         SearchIndexVerdict::differs},
        {"a digest", "UPDATE items_search_digest SET digest = digest + 1 WHERE item_rowid = 5;",
         SearchIndexVerdict::differs},
        {"a long row's size", "UPDATE items_search_long SET bytes = bytes - 1;",
         SearchIndexVerdict::differs},
        {"a short row held as long",
         "INSERT INTO items_search_long (item_rowid, bytes) SELECT rowid, 16 FROM items WHERE "
         "kind = 'file';",
         SearchIndexVerdict::differs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        std::filesystem::copy_file(sound, file);
        changeBehindTheBack(file, c.change);
        EXPECT_EQ(SearchIndexCheck(file).run(), c.verdict);
        // The program's opening runs it apart, and a failed comparison makes the index anew:
        // either way, the changed rows are found as they now are.
        ASSERT_FALSE(db->open().has_value());
        EXPECT_FALSE(db->hasSearchIndex());
        buildSearchIndex(*db);
        EXPECT_EQ(oracleMismatches(*db, {"hestory", "after!", "recognised words", "quarterly",
                                         "/tmp/x", "files", "7", "X", "listed", "by hand", token(9),
                                         token(30), "request handled"}),
                  0);
        db->close();
    }
}

// An opening trusts the index at once only when the last session closed cleanly, left the file
// as it is now, and knew its index to describe the rows; otherwise the rows are compared first,
// apart, and searches compare every row meanwhile.
TEST_F(SearchIndexCheckTest, AnOpeningComparesTheRowsUnlessTheLastSessionVouchesForThem) {
    ASSERT_TRUE(db->insertBatch(entries(30)));
    db->close();
    const auto record = historyFile::sessionRecordPath(file);
    const auto rewrite = [&](const std::function<void(historyFile::SessionRecord&)>& change) {
        auto kept = historyFile::readSessionRecord(record);
        ASSERT_TRUE(kept);
        change(*kept);
        ASSERT_TRUE(historyFile::writeSessionRecord(record, *kept));
    };
    const struct {
        const char* name;
        std::function<void()> after;
        bool trusted;
    } cases[] = {
        {"closed cleanly", [] {}, true},
        {"left open by a crash", [&] { rewrite([](auto& r) { r.open = true; }); }, false},
        {"damage seen", [&] { rewrite([](auto& r) { r.damageSeen = true; }); }, false},
        {"changed since", [&] { RawSqlite(file).exec("PRAGMA user_version = 7;"); }, false},
        {"no record", [&] { std::filesystem::remove(record); }, false},
        {"a record of an earlier version",
         [&] {
             std::ifstream in(record);
             std::string header, state, damage, checked, size, modified, log;
             std::getline(in, header);
             in >> state >> damage >> checked >> size >> modified >> log;
             in.close();
             std::ofstream(record) << header << "\n"
                                   << state << ' ' << damage << ' ' << checked << ' ' << size << ' '
                                   << modified << ' ' << log << "\n";
         },
         false},
        {"a copy put in its place while it was open",
         [&] {
             ASSERT_FALSE(db->open().has_value());
             const auto copy = dir / "history" / "restored.sqlite3";
             std::filesystem::copy_file(file, copy);
             std::filesystem::rename(copy, file);
             db->close();
         },
         false},
        {"closed before the comparison",
         [&] {
             rewrite([](auto& r) { r.open = true; });
             ASSERT_FALSE(db->open().has_value());
             db->close();
         },
         false},
    };
    // An index that only waits for its comparison is no failure: nothing is told as an error.
    std::vector<std::string> errors;
    const auto previous =
        Log::setSink([&errors](LogLevel level, std::string_view, std::string_view line) {
            if (level == LogLevel::error)
                errors.emplace_back(line);
        });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.after();
        errors.clear();
        ASSERT_FALSE(db->open().has_value());
        EXPECT_THAT(errors, ::testing::IsEmpty());
        EXPECT_EQ(db->hasSearchIndex(), c.trusted);
        EXPECT_EQ(db->searchIndexBuildOwed(), !c.trusted);
        EXPECT_THAT(search(token(7)), ::testing::SizeIs(1));
        buildSearchIndex(*db);
        db->close();
        // Compared once, it is trusted at the next opening.
        ASSERT_FALSE(db->open().has_value());
        EXPECT_TRUE(db->hasSearchIndex());
        db->close();
    }
    Log::setSink(previous);
}

// The index of an earlier version kept no digests: it is made anew at the opening, not compared.
TEST_F(SearchIndexCheckTest, AnIndexWithoutDigestsIsMadeAnew) {
    ASSERT_TRUE(db->insertBatch(entries(30)));
    db->close();
    RawSqlite(file).exec("DROP TABLE items_search_digest;");
    ASSERT_FALSE(db->open().has_value());
    EXPECT_TRUE(db->hasSearchIndex()); // few rows: indexed at once
    EXPECT_FALSE(db->searchIndexBuildOwed());
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_digest;"), "30");
    EXPECT_THAT(search(token(7)), ::testing::SizeIs(1));
}

} // namespace
} // namespace tandle::test
