// Long values are indexed whole, in overlapping pieces, and a search compares only the pieces the
// index offers: what it finds must be what a plain substring search of the whole value finds,
// wherever the match lies (far past what a row's index entry holds, across a piece's edge, cut
// through a multi-byte character), for short and long queries, before the pieces are built (when
// long rows are compared whole, a window at a time) and after.
#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/SearchReader.h"
#include "core/support/Unicode.h"
#include "tests/core/storage/HistoryFixture.h"
#include "tests/support/ReadCountingVfs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using searchIndex::pieceOverlap;
using searchIndex::pieceStep;

// A log of about `bytes` bytes with `marks` written over it at their byte offsets.
std::string logWith(std::size_t bytes,
                    const std::vector<std::pair<std::int64_t, std::string>>& marks) {
    std::string text;
    while (text.size() < bytes)
        text += "12:00:01 INFO request handled in 12 ms\n";
    for (const auto& [at, mark] : marks)
        text.replace(static_cast<std::size_t>(at), mark.size(), mark);
    return text;
}

// The plain substring search: the folded query in one of the folded values, newest first.
std::vector<Uuid> substringSearch(std::vector<ClipboardItem> items, const std::string& query) {
    const std::string needle = unicode::foldCase(unicode::trimWhiteSpace(query));
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.createdAt.secondsSince1970 > b.createdAt.secondsSince1970;
    });
    std::vector<Uuid> ids;
    for (const auto& item : items) {
        const std::optional<std::string> values[] = {item.text, item.ocrText, item.fileName,
                                                     item.filePath, item.sourceAppName};
        if (std::any_of(std::begin(values), std::end(values), [&](const auto& value) {
                return value && unicode::foldCase(*value).find(needle) != std::string::npos;
            }))
            ids.push_back(item.id);
    }
    ids.resize(std::min<std::size_t>(ids.size(), 100)); // the fixture's page
    return ids;
}

class LongRowSearchTest : public HistoryDatabaseTest {
protected:
    std::string listed(const char* table) {
        return RawSqlite(file).scalar(std::string("SELECT count(*) FROM ") + table + ";");
    }
    void build() { buildSearchIndex(*db); }
    // Indexes the rows listed, as the next search does, and their pieces, as the build apart that
    // search leaves does.
    void indexAll() {
        search("zzqx");
        build();
        ASSERT_EQ(listed("items_search_piece_pending"), "0");
    }

    // Rows older than the newest a search compares before it asks the index.
    std::vector<ClipboardItem> olderRows() {
        std::vector<ClipboardItem> rows;
        for (int i = 0; i < 1500; ++i)
            rows.push_back(textItem("ŋ row " + std::to_string(i), -1 - i));
        return rows;
    }
};

TEST_F(LongRowSearchTest, FindsWhatASubstringSearchFindsAnywhereInLongValues) {
    constexpr std::int64_t far = 1'000'000;
    // Marks across the start of a piece (where the one before still reaches), across the end of
    // a piece's overlap, and multi-byte characters cut by both.
    const std::int64_t edge = 37 * pieceStep;
    auto older = olderRows();
    auto deep = textItem(logWith(1'200'000, {{far, "far needle ✓ unique"},
                                             {600'000, "mid needle ŧ"},
                                             {edge - 5, "sTrAdDlE😀start"},
                                             {edge + pieceOverlap - 6, "ŧoverlap😀end"},
                                             {5 * pieceStep - 1, "😀"},
                                             {9 * pieceStep + pieceOverlap - 2, "ŧé"}}),
                         -5000); // past the newest rows: found through the index
    deep.sourceAppName = "Terminal Ω";
    auto scan = imageItem("scan.png", 10, -5001);
    scan.ocrText = logWith(200'000, {{150'000, "ocr needle ✓"}});
    auto newest = textItem(logWith(300'000, {{250'000, "newest needle ✓"}}), 100);
    std::vector<ClipboardItem> items{deep, scan, newest};
    ASSERT_TRUE(db->insertBatch(older));
    for (const auto& item : items)
        ASSERT_TRUE(db->insert(item));

    const std::string& text = *deep.text;
    const auto piece = [&](std::int64_t at, std::size_t bytes) {
        return text.substr(static_cast<std::size_t>(at), bytes);
    };
    std::string differing = piece(far - 4000, 4000 + 17);
    differing.replace(differing.size() - 6, 3, "✗"); // its "✓" becomes "✗"
    const std::vector<std::string> queries = {
        "far needle ✓", "FAR NEEDLE ✓ UNIQUE", "mid needle Ŧ", "ocr needle", "newest needle",
        "straddle😀start", "dle😀st", "ŧoverlap😀end", "p😀e", "😀", "ŧé", "ŧ", "✓", "✗", "terminal ω",
        "ω", "needle ✗", "handled request", "zzq", "ж",
        // Longer than a piece answers for: asked by its beginning, compared past the piece.
        piece(far - 4000, 6000), unicode::toUpper(piece(far - 3000, 5000)), differing,
        piece(edge - 3000, 6000), piece(4 * pieceStep - 100, pieceStep)};
    const auto searchAll = [&](const char* when) {
        for (const auto& query : queries)
            EXPECT_EQ(idsOf(search(query)), substringSearch(items, query))
                << when << ": " << query.substr(0, 40);
    };
    // The rows are indexed at once, their pieces by a build apart: until it has run, the long
    // values are compared whole.
    searchAll("pieces owed");
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_EQ(listed("items_search_pending"), "0");
    EXPECT_NE(listed("items_search_piece_pending"), "0");
    build();
    EXPECT_EQ(listed("items_search_piece_pending"), "0");
    // Every value longer than a row's index entry holds is covered by its pieces, to its end.
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM (SELECT item_rowid, col FROM items_search_piece_at "
                         "GROUP BY 1, 2 HAVING min(piece_start) = 0);"),
              "3");
    EXPECT_EQ(raw.scalar("SELECT group_concat(m, ',') FROM (SELECT max(piece_end) AS m FROM "
                         "items_search_piece_at GROUP BY item_rowid, col ORDER BY 1);"),
              std::to_string(scan.ocrText->size()) + "," + std::to_string(newest.text->size()) +
                  "," + std::to_string(text.size()));
    searchAll("pieces built");
    // The table must hold matches of every kind, or it shows nothing.
    EXPECT_THAT(idsOf(search("far needle ✓")), ElementsAre(deep.id));
    EXPECT_THAT(idsOf(search(piece(far - 4000, 6000))), ElementsAre(deep.id));
    EXPECT_THAT(idsOf(search(differing)), IsEmpty());
    EXPECT_THAT(idsOf(search("straddle😀start")), ElementsAre(deep.id));
    EXPECT_THAT(idsOf(search("ŧoverlap😀end")), ElementsAre(deep.id));
    EXPECT_THAT(idsOf(search("ocr needle")), ElementsAre(scan.id));
    EXPECT_THAT(idsOf(search("terminal ω")), ElementsAre(deep.id));
    EXPECT_THAT(idsOf(search("✓")), ElementsAre(newest.id, deep.id, scan.id));
}

// Within the main thread's budget, a long row the index does not offer costs nothing and one it
// offers costs the pieces compared: the page is answered there, not read apart. However long the
// row, it is listed from the listing index; only a file without that index leaves it apart.
TEST_F(LongRowSearchTest, LongRowsAreDecidedWithinTheBudget) {
    // What is decided here is what the bytes compared allow, however slowly this build reads.
    db->setReadBudget(std::chrono::minutes(1));
    ASSERT_TRUE(db->insertBatch(olderRows()));
    auto log = textItem(logWith(1'000'000, {{600'000, "mid needle ŧ"}}), 100);
    log.sourceAppName = "Terminal";
    ASSERT_TRUE(db->insert(log));
    indexAll();
    const auto withinBudget = [&](const std::string& query) {
        return db->fetchPageWithinBudget(30, std::nullopt, std::nullopt, ItemCategory::all, query,
                                         std::nullopt, std::nullopt);
    };
    for (const char* query : {"zzq", "ж", "needle ✗", "hu", "hug"}) {
        const auto attempt = withinBudget(query);
        EXPECT_TRUE(attempt.complete) << query;
        EXPECT_THAT(attempt.items, IsEmpty()) << query;
    }
    const auto found = withinBudget("MID NEEDLE ŧ");
    EXPECT_TRUE(found.complete);
    EXPECT_THAT(idsOf(found.items), ElementsAre(log.id));
    // By a short value, as the row index holds it.
    const auto byApp = withinBudget("TERMINAL");
    EXPECT_TRUE(byApp.complete);
    EXPECT_THAT(idsOf(byApp.items), ElementsAre(log.id));
    const auto everywhere = withinBudget("request handled");
    EXPECT_TRUE(everywhere.complete);
    ASSERT_FALSE(everywhere.items.empty());
    EXPECT_EQ(everywhere.items.front().id, log.id);

    // However long, a row found within the budget is listed from the listing index.
    ASSERT_TRUE(db->updateText(log.id, logWith(3'000'000, {})));
    indexAll();
    const auto listed = withinBudget("request handled");
    EXPECT_TRUE(listed.complete);
    ASSERT_FALSE(listed.items.empty());
    EXPECT_EQ(listed.items.front().id, log.id);
    // Without that index (a file opened read-only before it was made), listing the row would
    // read all of its pages: it is left to a search apart.
    RawSqlite(file).exec("DROP INDEX idx_items_listing;");
    const auto tooLong = withinBudget("request handled");
    EXPECT_FALSE(tooLong.complete);
    EXPECT_THAT(tooLong.items, IsEmpty()); // the log is the newest row
    EXPECT_THAT(withinBudget("zzq").complete, ::testing::IsTrue());
    EXPECT_THAT(idsOf(search("request handled")), ElementsAre(log.id));
}

// Pieces of a value changed or deleted are forgotten, and the long row is found by its new value
// only; once no piece is in use, the forgotten ones are dropped from the index.
TEST_F(LongRowSearchTest, ChangedAndDeletedLongValuesLeaveNoMatchBehind) {
    ASSERT_TRUE(db->insertBatch(olderRows()));
    const auto log = textItem(logWith(600'000, {{500'000, "old needle"}}), 100);
    const auto other = textItem(logWith(300'000, {{200'000, "other needle"}}), 101);
    ASSERT_TRUE(db->insert(log));
    ASSERT_TRUE(db->insert(other));
    indexAll();
    ASSERT_THAT(idsOf(search("old needle")), ElementsAre(log.id));

    ASSERT_TRUE(db->updateText(log.id, logWith(700'000, {{650'000, "new needle"}})));
    indexAll();
    EXPECT_THAT(search("old needle"), IsEmpty());
    EXPECT_THAT(idsOf(search("new needle")), ElementsAre(log.id));
    ASSERT_TRUE(db->deleteItem(log.id));
    indexAll();
    EXPECT_THAT(search("new needle"), IsEmpty());
    EXPECT_THAT(idsOf(search("other needle")), ElementsAre(other.id));
    ASSERT_TRUE(db->deleteItem(other.id));
    indexAll();
    EXPECT_THAT(search("other needle"), IsEmpty());
    // With no long row left, the forgotten pieces go at the next indexing.
    ASSERT_TRUE(db->insert(textItem("a short one", 200)));
    EXPECT_THAT(search("short one"), ::testing::SizeIs(1));
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search_piece_at;"), "0");
    EXPECT_EQ(raw.scalar("SELECT forgotten_pieces FROM items_search_state;"), "0");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search_pieces('\"nee\" AND \"dle\"');"), "0");
}

// A file whose index holds no pieces (an earlier version's) has its index made anew at opening,
// and its long rows get their pieces from the build that follows.
TEST_F(LongRowSearchTest, IndexWithoutPiecesIsMadeAnewAtOpening) {
    ASSERT_TRUE(db->insertBatch(olderRows()));
    const auto log = textItem(logWith(500'000, {{400'000, "deep needle"}}), 100);
    ASSERT_TRUE(db->insert(log));
    indexAll();
    db->close();
    {
        RawSqlite raw(file);
        raw.exec("DROP TABLE items_search_pieces; DROP TABLE items_search_piece_at; DROP TABLE "
                 "items_search_piece_pending; DROP TABLE items_search_state; CREATE TABLE "
                 "items_search_state (indexed_rows INTEGER NOT NULL); INSERT INTO "
                 "items_search_state VALUES (1501);");
    }
    ASSERT_FALSE(db->open().has_value());
    indexAll();
    EXPECT_NE(listed("items_search_piece_at"), "0");
    EXPECT_THAT(idsOf(search("deep needle")), ElementsAre(log.id));
}

// A long row that holds the query is listed from the listing index: a page never reads the pages
// of its value that lie before the columns it lists (all of them, for a log found by its head),
// whatever the page's filters and cursor, and lists it as a plain fetch reads it.
TEST_F(LongRowSearchTest, AFoundLongRowIsListedWithoutReadingPastItsValue) {
    constexpr std::size_t logBytes = 4'000'000; // about a thousand pages
    ASSERT_TRUE(db->insertBatch(olderRows()));
    const CustomTag tag{Uuid::generate(), "Logs", Date{1}};
    db->insertFolder(tag);
    auto log = textItem(logWith(logBytes, {{1000, "head needle"}}), 50);
    log.sourceBundleID = "org.example.Terminal";
    log.sourceAppName = "Terminal";
    log.isFavorite = true;
    log.folderID = tag.id;
    ASSERT_TRUE(db->insert(log));
    const auto newer = textItem("head needle, short", 60);
    ASSERT_TRUE(db->insert(newer));
    indexAll();
    const auto stored = db->fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all,
                                      "head needle", std::nullopt, std::nullopt);
    ASSERT_EQ(stored.size(), 2u);
    const ClipboardItem listedLog = stored[1];
    db.reset(); // the next connections read through the counter

    struct Case {
        const char* name;
        ItemCategory category;
        std::optional<std::string> app;
        std::optional<Uuid> tag;
        std::optional<ClipboardItem> olderThan;
        std::optional<ClipboardItem> newerThan;
        std::vector<Uuid> expected;
    };
    const std::vector<Case> cases = {
        {"all", ItemCategory::all, {}, {}, {}, {}, {newer.id, log.id}},
        {"favorites", ItemCategory::favorites, {}, {}, {}, {}, {log.id}},
        {"images", ItemCategory::images, {}, {}, {}, {}, {}},
        {"its tag", ItemCategory::tags, {}, tag.id, {}, {}, {log.id}},
        {"its app", ItemCategory::all, "org.example.Terminal", {}, {}, {}, {log.id}},
        {"another app", ItemCategory::all, "org.example.Other", {}, {}, {}, {}},
        {"older than the newer row", ItemCategory::all, {}, {}, newer, {}, {log.id}},
        {"older than the log", ItemCategory::all, {}, {}, log, {}, {}},
        {"newer than an older row",
         ItemCategory::all,
         {},
         {},
         {},
         textItem("", 10),
         {newer.id, log.id}},
        {"newer than the log", ItemCategory::all, {}, {}, {}, log, {newer.id}},
    };
    ReadCountingVfs counter;
    SQLiteHistoryDatabase counted(file);
    ASSERT_FALSE(counted.open().has_value());
    counted.setReadBudget(std::chrono::minutes(1));
    for (const auto& c : cases) {
        for (const bool withinBudget : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withinBudget ? ", within the budget" : ""));
            const auto before = counter.reads();
            std::vector<ClipboardItem> page;
            if (withinBudget) {
                auto attempt = counted.fetchPageWithinBudget(
                    30, c.app, c.tag, c.category, "head needle", c.olderThan, c.newerThan);
                EXPECT_TRUE(attempt.complete);
                page = std::move(attempt.items);
            } else {
                page = counted.fetchPage(30, c.app, c.tag, c.category, "head needle", c.olderThan,
                                         c.newerThan);
            }
            const auto reads = counter.reads() - before;
            EXPECT_EQ(idsOf(page), c.expected);
            for (const auto& item : page) {
                if (item.id == log.id) {
                    EXPECT_EQ(item, listedLog);
                }
            }
            EXPECT_LT(reads, 250) << "pages read";
        }
    }
}

// A search apart keeps what it read of a long value for the next key's search, which then reads
// none of the pages before it again; a change to the file drops it, so the next search compares
// the value as it is now.
TEST_F(LongRowSearchTest, ASearchApartReadsADeepPieceOnceUntilTheFileChanges) {
    constexpr std::size_t logBytes = 4'000'000;
    constexpr std::int64_t deep = 3'900'000;
    ASSERT_TRUE(db->insertBatch(olderRows()));
    const auto log = textItem(logWith(logBytes, {{deep, "deep needle"}}), 50);
    ASSERT_TRUE(db->insert(log));
    indexAll();
    db.reset();

    ReadCountingVfs counter;
    db = std::make_unique<SQLiteHistoryDatabase>(file);
    ASSERT_FALSE(db->open().has_value());
    const auto reader = db->searchReader();
    ASSERT_TRUE(reader);
    std::uint64_t generation = 0;
    const auto searchApart = [&](const char* query) {
        const auto before = counter.reads();
        auto page =
            reader->fetchPage(++generation,
                              PageRequest::make(30, std::nullopt, std::nullopt, ItemCategory::all,
                                                query, std::nullopt, std::nullopt),
                              db->hasSearchIndex());
        return std::make_pair(page ? idsOf(*page) : std::vector<Uuid>{Uuid::generate()},
                              counter.reads() - before);
    };
    const auto [first, firstReads] = searchApart("deep needl");
    EXPECT_THAT(first, ElementsAre(log.id));
    EXPECT_GT(firstReads, 500); // the pages before the piece
    for (const char* key : {"deep needle", "deep need"}) {
        const auto [again, reads] = searchApart(key);
        EXPECT_THAT(again, ElementsAre(log.id)) << key;
        EXPECT_LT(reads, 100) << key;
    }

    // The same piece offered for every trigram of the query, without the query in it.
    const std::string without = "deep xneedle sap nest";
    std::string changed = *log.text;
    changed.replace(deep, without.size(), without);
    ASSERT_TRUE(db->updateText(log.id, changed));
    db->fetchPage(1, std::nullopt, std::nullopt, ItemCategory::all, "zzqx", std::nullopt,
                  std::nullopt);
    buildSearchIndex(*db);
    const auto [after, afterReads] = searchApart("deep needle");
    EXPECT_THAT(after, IsEmpty());
    EXPECT_GT(afterReads, 500);
}

// What a page of each filter finds while a long value's pieces are owed, partly indexed, and all
// indexed is what a plain substring search of the filtered rows finds: past the pieces indexed, the
// value is read from where they resume; a long row the filters leave out is not looked at.
TEST_F(LongRowSearchTest, EveryFilterFindsWhatASubstringSearchFindsWhilePiecesAreIndexed) {
    const CustomTag logs{Uuid::generate(), "Logs", Date{1}};
    const CustomTag other{Uuid::generate(), "Other", Date{2}};
    db->insertFolder(logs);
    db->insertFolder(other);
    const std::string terminal = "org.example.Terminal";
    const std::string scanner = "org.example.Scanner";
    auto items = olderRows();
    for (std::size_t i = 0; i < items.size(); i += 7) {
        items[i].sourceBundleID = terminal;
        items[i].isFavorite = i % 2 == 0;
        items[i].folderID = i % 3 == 0 ? logs.id : other.id;
    }
    auto log = textItem(logWith(600'000, {{2'000, "early mark ✓"},
                                          {5 * pieceStep - 3, "edge mark"},
                                          {300'000, "middle mark ŧ"},
                                          {550'000, "late mark 😀"}}),
                        -700); // among the older rows, past the newest a search compares first
    log.sourceBundleID = terminal;
    log.sourceAppName = "Terminal";
    log.folderID = logs.id;
    log.isFavorite = true;
    auto scan = imageItem("scan.png", 10, -701);
    scan.ocrText = logWith(300'000, {{100'000, "middle mark ŧ"}, {250'000, "late mark 😀"}});
    scan.sourceBundleID = scanner;
    auto document = fileItem("/home/user/late mark.pdf", -702);
    document.sourceBundleID = scanner;
    auto note = textItem("an early mark ✓ in a note", -703);
    note.sourceBundleID = terminal;
    note.folderID = other.id;
    for (auto item : {log, scan, document, note})
        items.push_back(std::move(item));
    ASSERT_TRUE(db->insertBatch(items));
    search("zzqx"); // indexes the rows, and the first pieces

    struct Filter {
        const char* name;
        ItemCategory category;
        std::optional<Uuid> tag;
        std::optional<std::string> app;
        std::optional<ClipboardItem> olderThan;
    };
    const std::vector<Filter> filters = {
        {"all", ItemCategory::all, {}, {}, {}},
        {"Files", ItemCategory::files, {}, {}, {}},
        {"Images", ItemCategory::images, {}, {}, {}},
        {"Favorites", ItemCategory::favorites, {}, {}, {}},
        {"Tags", ItemCategory::tags, {}, {}, {}},
        {"the log's tag", ItemCategory::all, logs.id, {}, {}},
        {"another tag", ItemCategory::all, other.id, {}, {}},
        {"the log's app", ItemCategory::all, {}, terminal, {}},
        {"another app", ItemCategory::all, {}, scanner, {}},
        {"older than the log", ItemCategory::all, {}, {}, log},
        {"older than a newer row", ItemCategory::all, {}, {}, items[100]},
    };
    const auto keeps = [&](const Filter& f, const ClipboardItem& item) {
        if (f.app && item.sourceBundleID != f.app)
            return false;
        if (f.olderThan &&
            item.createdAt.secondsSince1970 >= f.olderThan->createdAt.secondsSince1970)
            return false;
        if (f.tag)
            return item.folderID == f.tag;
        switch (f.category) {
        case ItemCategory::files:
            return item.kind == ItemKind::file;
        case ItemCategory::images:
            return item.kind == ItemKind::image;
        case ItemCategory::favorites:
            return item.isFavorite;
        case ItemCategory::tags:
            return item.folderID.has_value();
        default:
            return true;
        }
    };
    const std::vector<std::string> queries = {
        "early mark ✓", "edge mark", "MIDDLE MARK Ŧ", "late mark 😀", "ŧ", "request handled", "zzq"};
    const auto searchAll = [&](const char* stage) {
        for (const auto& f : filters) {
            std::vector<ClipboardItem> kept;
            for (const auto& item : items)
                if (keeps(f, item))
                    kept.push_back(item);
            for (const auto& query : queries) {
                SCOPED_TRACE(std::string(stage) + ", " + f.name + ", \"" + query + "\"");
                const auto expected = substringSearch(kept, query);
                EXPECT_EQ(idsOf(db->fetchPage(100, f.app, f.tag, f.category, query, f.olderThan,
                                              std::nullopt)),
                          expected);
                // Within the main thread's budget: the page, or its first rows.
                const auto attempt = db->fetchPageWithinBudget(100, f.app, f.tag, f.category, query,
                                                               f.olderThan, std::nullopt);
                const auto found = idsOf(attempt.items);
                ASSERT_LE(found.size(), expected.size());
                EXPECT_TRUE(std::equal(found.begin(), found.end(), expected.begin()));
                if (attempt.complete) {
                    EXPECT_EQ(found, expected);
                }
            }
        }
    };
    // None of the pieces indexed yet, as after their renewal.
    RawSqlite(file).exec("DELETE FROM items_search_piece_at; UPDATE items_search_long SET "
                         "pieces_digest = 0; INSERT OR REPLACE INTO items_search_piece_pending "
                         "(item_rowid, col, next_start) SELECT item_rowid, 0, 0 FROM "
                         "items_search_long;");
    searchAll("pieces owed");

    // Some of the log's pieces indexed: its early marks are found through them, the others
    // in the bytes past them.
    {
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> raw(nullptr, sqlite3_close_v2);
        sqlite3* opened = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &opened), SQLITE_OK);
        raw.reset(opened);
        ASSERT_TRUE(searchIndex::registerFunctions(raw.get()));
        const auto resumesAt = [&] {
            return std::stoll(RawSqlite(file).scalar(
                "SELECT next_start FROM items_search_piece_pending WHERE col = 0 AND item_rowid "
                "= (SELECT rowid FROM items WHERE id = '" +
                log.id.toString() + "');"));
        };
        while (resumesAt() < 150'000) {
            sqlite3_exec(raw.get(), "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
            const auto part =
                searchIndex::ListedPart::measure(raw.get(), {50, 32 * 1024, 256 * 1024});
            ASSERT_TRUE(part && part->index(raw.get()));
            ASSERT_EQ(sqlite3_exec(raw.get(), "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ASSERT_LT(resumesAt(), 290'000); // before the middle mark
    }
    searchAll("pieces partly indexed");
    build();
    ASSERT_EQ(listed("items_search_piece_pending"), "0");
    searchAll("pieces indexed");
}

// A page whose filters leave out a long row reads none of its value, whether its pieces are
// owed or indexed: only its first columns and the listing index, where before a filter that no
// text can pass (Files) read the log's pieces, or all of it.
TEST_F(LongRowSearchTest, ALongRowTheFiltersLeaveOutIsNotRead) {
    constexpr std::size_t logBytes = 4'000'000; // about a thousand pages
    ASSERT_TRUE(db->insertBatch(olderRows()));
    const CustomTag tag{Uuid::generate(), "Logs", Date{1}};
    db->insertFolder(tag);
    auto log = textItem(logWith(logBytes, {{3'900'000, "deep needle"}}), 50);
    log.sourceBundleID = "org.example.Terminal";
    log.folderID = tag.id;
    ASSERT_TRUE(db->insert(log));
    ASSERT_TRUE(db->insert(fileItem("/home/user/deep needle.txt", 10)));
    indexAll();
    // None of the pieces indexed, as after their renewal; then, at the second round, all.
    RawSqlite(file).exec("DELETE FROM items_search_piece_at; UPDATE items_search_long SET "
                         "pieces_digest = 0; INSERT OR REPLACE INTO items_search_piece_pending "
                         "(item_rowid, col, next_start) SELECT item_rowid, 0, 0 FROM "
                         "items_search_long;");
    db.reset();
    struct Case {
        const char* name;
        ItemCategory category;
        std::optional<std::string> app;
        std::optional<Uuid> tag;
        std::optional<ClipboardItem> olderThan;
        std::size_t found;
    };
    const std::vector<Case> cases = {
        {"Files", ItemCategory::files, {}, {}, {}, 1},
        {"Images", ItemCategory::images, {}, {}, {}, 0},
        {"Favorites", ItemCategory::favorites, {}, {}, {}, 0},
        {"another tag", ItemCategory::all, {}, Uuid::generate(), {}, 0},
        {"another app", ItemCategory::all, "org.example.Other", {}, {}, 0},
        {"older than the log", ItemCategory::all, {}, {}, log, 1},
    };
    for (const bool owed : {true, false}) {
        ReadCountingVfs counter;
        SQLiteHistoryDatabase counted(file);
        ASSERT_FALSE(counted.open().has_value());
        ASSERT_TRUE(counted.hasSearchIndex());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (owed ? ", pieces owed" : ", pieces indexed"));
            const auto before = counter.reads();
            const auto page = counted.fetchPage(30, c.app, c.tag, c.category, "deep needle",
                                                c.olderThan, std::nullopt);
            EXPECT_EQ(page.size(), c.found);
            EXPECT_LT(counter.reads() - before, 100) << "pages read";
        }
        // The log itself is read when the filters keep it: the count sees it.
        const auto before = counter.reads();
        const auto all = counted.fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all,
                                           "deep needle", std::nullopt, std::nullopt);
        EXPECT_EQ(all.size(), 2u);
        EXPECT_GT(counter.reads() - before, 500) << "pages read";
        buildSearchIndex(counted);
        counted.close();
    }
}

} // namespace
} // namespace tandle::test
