#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/SearchIndexCheck.h"
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <thread>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SearchIndexOpenFileTest = HistoryDatabaseTest;

// Rows past those a search compares among the newest, so that the index is asked.
void addOlderRows(SQLiteHistoryDatabase& db, int count) {
    std::vector<ClipboardItem> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(textItem("older row " + std::to_string(i), -1 - i));
    ASSERT_TRUE(db.insertBatch(rows));
}

// A user purging a secret by hand, a backup script adding rows: while the program is stopped,
// the shell inserts, edits and deletes rows, and the program finds them as they now are.
TEST_F(SearchIndexOpenFileTest, RowsChangedWithTheSqliteShellAreFoundAfterOpening) {
    addOlderRows(*db, 1500);
    const auto edited = textItem("draft of the letter", 10);
    const auto purged = textItem("password hunter2 secret", 11);
    ASSERT_TRUE(db->insertBatch({edited, purged, textItem("kept note", 12)}));
    db->close();

    std::string said;
    ASSERT_EQ(sqliteShell(file,
                          "INSERT INTO items (id, kind, text, created_at, source_app_name) VALUES "
                          "('11111111-2222-3333-4444-555555555555', 'text', 'Added by Hand ⌀', "
                          "20, 'Shell');\n"
                          "UPDATE items SET text = 'final Letter ӝ' WHERE id = '" +
                              edited.id.toString() + "';\n" +
                              "DELETE FROM items WHERE text LIKE '%hunter2%';",
                          said),
              0)
        << said;

    ASSERT_FALSE(db->open().has_value());
    // Changed since the program closed it: its rows are compared with the index apart first,
    // and every row compared by the searches meanwhile.
    EXPECT_FALSE(db->hasSearchIndex());
    const auto searchAll = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_THAT(idsOf(search("added by hand")),
                    ElementsAre(Uuid::parse("11111111-2222-3333-4444-555555555555").value()));
        EXPECT_THAT(idsOf(search("⌀")), ::testing::SizeIs(1));
        EXPECT_THAT(idsOf(search("FINAL LETTER")), ElementsAre(edited.id));
        EXPECT_THAT(idsOf(search("Ӝ")), ElementsAre(edited.id));
        EXPECT_THAT(search("draft"), IsEmpty());
        EXPECT_THAT(search("hunter2"), IsEmpty());
        EXPECT_EQ(search("kept note").size(), 1u);
    };
    searchAll("before the comparison");
    buildSearchIndex(*db);
    ASSERT_TRUE(db->hasSearchIndex());
    searchAll("through the index");
    db->close();
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), "1503");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search_pending;"), "0");
}

// The same while the program runs: the next search indexes what the shell changed.
TEST_F(SearchIndexOpenFileTest, RowsChangedWithTheSqliteShellWhileOpenAreFoundByTheNextSearch) {
    addOlderRows(*db, 1500);
    const auto purged = textItem("card 4111 1111", 11);
    ASSERT_TRUE(db->insert(purged));
    EXPECT_EQ(search("4111").size(), 1u);

    std::string said;
    ASSERT_EQ(sqliteShell(file,
                          "DELETE FROM items WHERE id = '" + purged.id.toString() + "';\n" +
                              "INSERT INTO items (id, kind, text, created_at) VALUES "
                              "('11111111-2222-3333-4444-555555555555', 'text', 'from a script', "
                              "30);",
                          said),
              0)
        << said;
    EXPECT_THAT(search("4111"), IsEmpty());
    EXPECT_EQ(search("script").size(), 1u);
    EXPECT_TRUE(db->hasSearchIndex());
}

// The file as an earlier version left it: triggers that wrote the index through tandle_fold.
// Opening drops them, so that the file is open to other tools, and makes the index anew (an
// earlier index may hold values of any length whole, and leave out text after a NUL).
TEST_F(SearchIndexOpenFileTest, TriggersCallingOurFunctionAreReplacedAndTheIndexMadeAnew) {
    addOlderRows(*db, 1500);
    ASSERT_TRUE(db->insertBatch({textItem("kept through the change", 5)}));
    db->close();
    {
        RawSqlite raw(file);
        for (const char* change : {"insert", "delete", "update", "rowid"})
            raw.exec(std::string("DROP TRIGGER items_search_list_") + change + ";");
        raw.exec("DROP TABLE items_search_pending;");
        raw.exec("DROP TABLE items_search_long;");
        raw.exec("DROP TABLE items_search_state;");
        std::string values;
        for (const char* column : {"text", "ocr_text", "file_name", "file_path", "source_app_name"})
            values += std::string(values.empty() ? "" : ", ") + "tandle_fold(new." + column +
                      ") || char(1, 1)";
        const std::string columns =
            "(rowid, text, ocr_text, file_name, file_path, source_app_name)";
        raw.exec("CREATE TRIGGER items_search_insert AFTER INSERT ON items BEGIN\n"
                 "  DELETE FROM items_search WHERE rowid = new.rowid;\n"
                 "  INSERT INTO items_search " +
                 columns + "\n  VALUES (new.rowid, " + values + ");\nEND");
        raw.exec("CREATE TRIGGER items_search_delete AFTER DELETE ON items BEGIN\n"
                 "  DELETE FROM items_search WHERE rowid = old.rowid;\nEND");
        raw.exec("CREATE TRIGGER items_search_update\nAFTER UPDATE OF text, ocr_text, file_name, "
                 "file_path, source_app_name ON items BEGIN\n"
                 "  DELETE FROM items_search WHERE rowid = old.rowid;\n"
                 "  INSERT INTO items_search " +
                 columns + "\n  VALUES (new.rowid, " + values + ");\nEND");
        // A row only the earlier index holds.
        raw.exec("INSERT INTO items_search " + columns +
                 " VALUES (999999, 'marker', NULL, NULL, NULL, NULL);");
    }
    const std::string added = "INSERT INTO items (id, kind, text, created_at) VALUES "
                              "('11111111-2222-3333-4444-555555555555', 'text', 'by hand', 30);";
    std::string said;
    ASSERT_NE(sqliteShell(file, added, said), 0);
    EXPECT_THAT(said, ::testing::HasSubstr("no such function: tandle_fold"));

    ASSERT_FALSE(db->open().has_value());
    EXPECT_TRUE(db->hasSearchIndex()); // made anew and indexed at once: few rows
    EXPECT_EQ(search("kept through").size(), 1u);
    EXPECT_EQ(search("older row 1234").size(), 1u);
    db->close();
    {
        RawSqlite raw(file);
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%tandle_%';"),
                  "0");
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search WHERE rowid = 999999;"), "0");
    }
    ASSERT_EQ(sqliteShell(file, "DELETE FROM items WHERE text LIKE 'kept%';\n" + added, said), 0)
        << said;
    ASSERT_FALSE(db->open().has_value());
    EXPECT_THAT(search("kept through"), IsEmpty());
    EXPECT_EQ(search("by hand").size(), 1u);
}

// The recovery recipe for a history file: `sqlite3 h.sqlite3 .dump | sqlite3 copy.sqlite3`. The
// copy numbers its rows anew where rows were deleted, while its index keeps the old numbers.
std::filesystem::path copiedThroughADump(const std::filesystem::path& file) {
    const auto copy = file.parent_path() / "copy.sqlite3";
    std::filesystem::remove(copy);
    const int status = std::system(
        ("sqlite3 '" + file.string() + "' .dump | sqlite3 '" + copy.string() + "'").c_str());
    EXPECT_EQ(status, 0);
    return copy;
}

// How many of the deleted older rows and every thirteenth one a search misses, or finds though
// it was deleted.
int missedOlderRows(SQLiteHistoryDatabase& db, int rows, const std::set<int>& deleted) {
    std::set<int> asked = deleted;
    for (int i = 0; i < rows; i += 13)
        asked.insert(i);
    int missed = 0;
    for (const int i : asked) {
        const std::string text = "older row " + std::to_string(i);
        const auto page = db.fetchPage(100, std::nullopt, std::nullopt, ItemCategory::all, text,
                                       std::nullopt, std::nullopt);
        const bool hasIt = std::any_of(page.begin(), page.end(),
                                       [&](const ClipboardItem& r) { return r.text == text; });
        missed += hasIt == deleted.contains(i) ? 1 : 0;
    }
    return missed;
}

// Rows deleted and indexed before the copy: the index holds fewer rows under other numbers.
// Opening the copy makes it anew, and every row is found, by comparing every row until the
// index is built and through it after.
TEST_F(SearchIndexOpenFileTest, HistoryCopiedThroughADumpIsSearchedWhole) {
    const int rows = 3000;
    addOlderRows(*db, rows);
    buildSearchIndex(*db);
    // Deleted among the older rows and indexed as such, so the copy renumbers every row after.
    for (const auto& gone : search("older row 77"))
        ASSERT_TRUE(db->deleteItem(gone.id));
    EXPECT_THAT(search("older row 2500"), ::testing::SizeIs(1));
    ASSERT_TRUE(db->hasSearchIndex());
    db->close();

    SQLiteHistoryDatabase copied(copiedThroughADump(file));
    ASSERT_FALSE(copied.open().has_value());
    EXPECT_FALSE(copied.hasSearchIndex());
    EXPECT_TRUE(copied.searchIndexBuildOwed());
    const std::set<int> deleted = {77, 770, 771, 772, 773, 774, 775, 776, 777, 778, 779};
    EXPECT_EQ(missedOlderRows(copied, rows, deleted), 0) << "before the index is built";
    buildSearchIndex(copied);
    ASSERT_TRUE(copied.hasSearchIndex());
    EXPECT_EQ(missedOlderRows(copied, rows, deleted), 0) << "through the index";
}

// The copy of a history in use: changes not indexed yet are listed under the old numbers, which
// in the copy are those of other rows. Indexing the listed rows brings the index's row count and
// highest number back to those of the copy, though every row past the deleted one is held under
// a number that is now another row's: what the index holds is compared with the rows, and the
// index made anew.
TEST_F(SearchIndexOpenFileTest, CopyOfAHistoryWithListedChangesIsNotTrusted) {
    const int rows = 3000;
    addOlderRows(*db, rows);
    buildSearchIndex(*db);
    const auto old = search("older row 77");
    const auto gone = std::find_if(old.begin(), old.end(),
                                   [](const ClipboardItem& r) { return r.text == "older row 77"; });
    ASSERT_NE(gone, old.end());
    ASSERT_TRUE(db->deleteItem(gone->id));
    std::vector<ClipboardItem> copies;
    for (int i = 0; i < 3; ++i) {
        copies.push_back(textItem("copied after the search " + std::to_string(i), 10 + i));
        ASSERT_TRUE(db->insert(copies.back()));
    }
    ASSERT_TRUE(db->hasSearchIndex());
    db->close();
    ASSERT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_pending;"), "4");

    SQLiteHistoryDatabase copied(copiedThroughADump(file));
    ASSERT_FALSE(copied.open().has_value());
    EXPECT_FALSE(copied.hasSearchIndex());
    EXPECT_TRUE(copied.searchIndexBuildOwed());
    EXPECT_EQ(missedOlderRows(copied, rows, {77}), 0) << "before the index is built";
    buildSearchIndex(copied);
    ASSERT_TRUE(copied.hasSearchIndex());
    EXPECT_EQ(missedOlderRows(copied, rows, {77}), 0) << "through the index";
    EXPECT_EQ(copied
                  .fetchPage(100, std::nullopt, std::nullopt, ItemCategory::all,
                             "copied after the search", std::nullopt, std::nullopt)
                  .size(),
              3u);
}

// The same with more listed rows than an opening indexes at once: the build apart compares the
// index with the rows before anything else, finds it wrong, makes it anew and fills it.
TEST_F(SearchIndexOpenFileTest, IndexBuiltApartIsComparedWithTheRowsBeforeItIsTrusted) {
    const int rows = 3000;
    addOlderRows(*db, rows);
    buildSearchIndex(*db);
    const auto old = search("older row 77");
    const auto gone = std::find_if(old.begin(), old.end(),
                                   [](const ClipboardItem& r) { return r.text == "older row 77"; });
    ASSERT_NE(gone, old.end());
    ASSERT_TRUE(db->deleteItem(gone->id));
    std::vector<ClipboardItem> added;
    for (int i = 0; i < searchIndex::catchUpLimit.rows + 100; ++i)
        added.push_back(textItem("added in bulk " + std::to_string(i), 10 + i));
    ASSERT_TRUE(db->insertBatch(added));
    db->close();

    SQLiteHistoryDatabase copied(copiedThroughADump(file));
    ASSERT_FALSE(copied.open().has_value());
    EXPECT_FALSE(copied.hasSearchIndex());
    ASSERT_TRUE(copied.searchIndexBuildOwed());
    EXPECT_EQ(missedOlderRows(copied, rows, {77}), 0) << "before the build";
    buildSearchIndex(copied);
    ASSERT_TRUE(copied.hasSearchIndex());
    EXPECT_FALSE(copied.searchIndexBuildOwed());
    EXPECT_EQ(missedOlderRows(copied, rows, {77}), 0) << "through the index";
}

// A sound index is trusted as it stands at the opening after a clean close, whatever its rows
// hold (a NUL, a long text held in part, recognised text, a file, no text at all): made anew, it
// would leave searches comparing every row until a build.
TEST_F(SearchIndexOpenFileTest, SoundIndexIsTrustedAfterACleanClose) {
    auto image = imageItem("shot.png", 2048, 3);
    image.ocrText = "Recognised WORDS";
    auto document = fileItem("/home/user/Documents/Quarterly report.pdf", 4);
    document.sourceAppName = "Files";
    auto named = textItem("from the editor", 5);
    named.sourceAppName = "Text Editor";
    ASSERT_TRUE(db->insertBatch({textItem("plain text Ärger", 1),
                                 textItem(std::string("before\0after", 12), 2), image, document,
                                 named, textItem(std::string(100'000, 'x') + " long tail", 6)}));
    buildSearchIndex(*db);
    db->close();
    {
        RawSqlite raw(file);
        ASSERT_EQ(raw.scalar("SELECT count(*) FROM items_search_long;"), "1");
        ASSERT_EQ(raw.scalar("SELECT count(*) FROM items_search_pending;"), "0");
    }
    ASSERT_FALSE(db->open().has_value());
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_FALSE(db->searchIndexBuildOwed());
    EXPECT_THAT(idsOf(search("recognised")), ElementsAre(image.id));
    EXPECT_THAT(idsOf(search("long tail")), ::testing::SizeIs(1));
}

// A dump copy of a history from which no row was deleted keeps every number: its index passes
// the comparison with the rows and is kept as it is.
TEST_F(SearchIndexOpenFileTest, DumpCopyKeepingEveryNumberKeepsItsIndex) {
    const int rows = 3000;
    addOlderRows(*db, rows);
    buildSearchIndex(*db);
    auto image = imageItem("shot.png", 2048, 3);
    image.ocrText = "Recognised WORDS";
    ASSERT_TRUE(db->insertBatch({image, fileItem("/home/user/report.pdf", 4),
                                 textItem(std::string(100'000, 'x') + " long tail", 6)}));
    db->close();

    const auto copy = copiedThroughADump(file);
    EXPECT_EQ(SearchIndexCheck(copy).run(), SearchIndexVerdict::describesRows);
    SQLiteHistoryDatabase copied(copy);
    ASSERT_FALSE(copied.open().has_value());
    EXPECT_FALSE(copied.hasSearchIndex());
    buildSearchIndex(copied);
    EXPECT_EQ(RawSqlite(copy).scalar("SELECT count(*) FROM items_search;"),
              std::to_string(rows + 3));
    EXPECT_EQ(missedOlderRows(copied, rows, {}), 0);
}

// A row renumbered with SQL (`UPDATE items SET rowid = ...`), while the program is stopped or
// while it runs, is listed for the index like any change and found under its new number.
TEST_F(SearchIndexOpenFileTest, RowRenumberedWithSqlIsFound) {
    addOlderRows(*db, 2000);
    const auto moved = textItem("renumbered by hand ⌀", -5000);
    const auto later = textItem("renumbered while open", -5001);
    ASSERT_TRUE(db->insertBatch({moved, later}));
    // Gaps among the rowids, indexed, so that a row can move into one unseen by the index.
    for (const auto& gone : search("older row 12"))
        ASSERT_TRUE(db->deleteItem(gone.id));
    EXPECT_THAT(search("renumbered by hand"), ::testing::SizeIs(1));
    db->close();
    // The lowest rowid free among those in use: no row has it, and the index holds none there.
    const auto freeRowid = [&] {
        RawSqlite raw(file);
        return raw.scalar("SELECT min(rowid) + 1 FROM items WHERE rowid + 1 NOT IN (SELECT rowid "
                          "FROM items) AND rowid < (SELECT max(rowid) FROM items);");
    };
    std::string said;
    ASSERT_EQ(sqliteShell(file,
                          "UPDATE items SET rowid = " + freeRowid() + " WHERE id = '" +
                              moved.id.toString() + "';",
                          said),
              0)
        << said;

    ASSERT_FALSE(db->open().has_value());
    buildSearchIndex(*db);
    ASSERT_TRUE(db->hasSearchIndex());
    EXPECT_THAT(idsOf(search("renumbered by hand")), ElementsAre(moved.id));
    EXPECT_THAT(idsOf(search("⌀")), ElementsAre(moved.id));
    ASSERT_EQ(sqliteShell(file,
                          "UPDATE items SET rowid = " + freeRowid() + " WHERE id = '" +
                              later.id.toString() + "';",
                          said),
              0)
        << said;
    EXPECT_THAT(idsOf(search("renumbered while open")), ElementsAre(later.id));
    EXPECT_TRUE(db->hasSearchIndex());
}

// Many rows and no index (the first start after an update): the opening does not index them.
// Searches compare every row meanwhile; a build on a connection apart indexes them while the
// program reads and writes, and the rows written during it are found through the index after.
TEST_F(SearchIndexOpenFileTest, MissingIndexIsBuiltApartWhileTheHistoryIsUsed) {
    const int rows = static_cast<int>(searchIndex::catchUpLimit.rows) + 1500;
    addOlderRows(*db, rows);
    db->close();
    {
        RawSqlite raw(file);
        raw.exec("DROP TABLE items_search;");
    }
    ASSERT_FALSE(db->open().has_value());
    EXPECT_FALSE(db->hasSearchIndex());
    EXPECT_TRUE(db->searchIndexBuildOwed());
    {
        RawSqlite raw(file);
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), "0");
    }
    EXPECT_EQ(search("older row 123").size(), 11u); // 123 and 1230 to 1239
    EXPECT_EQ(page(5).size(), 5u);

    std::vector<ClipboardItem> written;
    for (int i = 0; i < 20; ++i) {
        // The writer's changes go between two slices of the build.
        ASSERT_FALSE(db->runUpkeepSlice().failed);
        written.push_back(textItem("written during the build ꙮ" + std::to_string(i), 100 + i));
        EXPECT_TRUE(db->insert(written.back()));
        EXPECT_EQ(page(1).front().id, written.back().id);
    }
    EXPECT_TRUE(db->deleteItem(written.front().id));
    ASSERT_TRUE(runUpkeep(*db));
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_FALSE(db->searchIndexBuildOwed());

    EXPECT_EQ(search("written during the build").size(), 19u);
    EXPECT_EQ(search("ꙮ").size(), 19u);
    EXPECT_EQ(search("older row 123").size(), 11u);
    db->close();
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search;"), std::to_string(rows + 19));
}

// Closing the history between two slices of a build leaves the rest listed in the file: the next
// opening indexes it, at once or by the upkeep.
TEST_F(SearchIndexOpenFileTest, BuildStoppedByClosingIsOwedAgain) {
    addOlderRows(*db, static_cast<int>(searchIndex::catchUpLimit.rows) + 100);
    db->close();
    {
        RawSqlite raw(file);
        raw.exec("DROP TABLE items_search;");
    }
    ASSERT_FALSE(db->open().has_value());
    ASSERT_TRUE(db->runUpkeepSlice().more);
    db->close();
    EXPECT_NE(RawSqlite(file).scalar("SELECT count(*) FROM items_search_pending;"), "0");
    ASSERT_FALSE(db->open().has_value());
    buildSearchIndex(*db);
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_pending;"), "0");
    EXPECT_EQ(search("older row 123").size(), 11u);
}

} // namespace
} // namespace tandle::test
