// How much of the search index the program's own connection brings up to date at once: an
// opening, a search or a batch index the listed rows only within searchIndex::catchUpLimit
// (rows and bytes of text); more is left to a build apart, and searches compare every row
// meanwhile, so that their results stay right.
#include "core/storage/DistinctTrigrams.h"
#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/SearchIndexCheck.h"
#include "tests/core/storage/HistoryFixture.h"
#include "tests/support/ProcessReads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class SearchIndexCatchUpTest : public HistoryDatabaseTest {
protected:
    std::int64_t listedRows() {
        return std::stoll(RawSqlite(file).scalar("SELECT count(*) FROM items_search_pending;"));
    }
    std::int64_t indexedRows() {
        return std::stoll(RawSqlite(file).scalar("SELECT count(*) FROM items_search;"));
    }

    // `count` rows "row i", written and indexed (by a build when they are more than an opening
    // indexes): past the newest rows a search compares, so that the index is asked.
    void addIndexedRows(int count) {
        std::vector<ClipboardItem> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(textItem("row " + std::to_string(i), -1 - i));
        ASSERT_TRUE(db->insertBatch(rows));
        build();
        ASSERT_EQ(listedRows(), 0);
    }

    // `rows` rows whose index the opening left to a build (as the first start after an update
    // that made the index anew).
    void openOwingABuild(int rows) {
        addIndexedRows(rows);
        db->close();
        RawSqlite(file).exec("DROP TABLE items_search;");
        ASSERT_FALSE(db->open().has_value());
        ASSERT_TRUE(db->searchIndexBuildOwed());
    }

    // Runs the build the database owes, as the writer's upkeep does between changes.
    void build() {
        if (!db->searchIndexBuildOwed())
            return;
        ASSERT_TRUE(runUpkeep(*db));
    }

    // A log whose text alone is more than an opening or a search indexes at once.
    static ClipboardItem largeLog(double createdAt) {
        std::string text;
        while (text.size() <= static_cast<std::size_t>(searchIndex::catchUpLimit.bytes))
            text += "12:00:01 INFO request handled in 12 ms\n";
        return textItem(text + "the needle ✓ at its end", createdAt);
    }
};

// The bytes of a long value's pieces: one every pieceStep bytes, reaching pieceOverlap into the
// next, the last to the value's end.
std::int64_t pieceBytes(std::int64_t value) {
    std::int64_t bytes = 0;
    for (std::int64_t start = 0;; start += searchIndex::pieceStep) {
        bytes += std::min(searchIndex::pieceStep + searchIndex::pieceOverlap, value - start);
        if (searchIndex::isLastPiece(start, value))
            return bytes;
    }
}

// A part is as large as the text it indexes: the rows' values, each up to what the index takes
// of it, and, for a row deleted or changed, what the index held of it; at least one row. Then,
// while the limit lasts, the pieces of long values, those of the part's own rows first.
TEST_F(SearchIndexCatchUpTest, PartsAreMeasuredByTheTextTheyIndex) {
    const std::string large(300'000, 'x');
    for (const auto& item :
         {textItem(large, 1), textItem("small", 2), textItem(large + "y", 3), textItem("tiny", 4)})
        ASSERT_TRUE(db->insert(item));
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> raw(nullptr, sqlite3_close_v2);
    {
        sqlite3* opened = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &opened), SQLITE_OK);
        raw.reset(opened);
    }
    ASSERT_TRUE(searchIndex::registerFunctions(raw.get()));
    const auto measure = [&](searchIndex::Work limit) {
        sqlite3_exec(raw.get(), "BEGIN;", nullptr, nullptr, nullptr);
        const auto part = searchIndex::ListedPart::measure(raw.get(), limit);
        sqlite3_exec(raw.get(), "ROLLBACK;", nullptr, nullptr, nullptr);
        return part.value_or(searchIndex::ListedPart{});
    };
    constexpr std::int64_t plenty = 10'000'000;
    constexpr std::int64_t taken = searchIndex::indexedValueBytes; // of each long text
    const std::int64_t pieces = pieceBytes(300'000);               // of the first one
    constexpr auto piece = searchIndex::pieceStep + searchIndex::pieceOverlap;
    struct Case {
        const char* name;
        searchIndex::Work limit;
        std::int64_t rows;
        std::int64_t bytes;
        std::size_t pieces;
        bool rowsWhole;
        bool whole;
    };
    for (const auto& c : {
             // The second long text's pieces are left for a build apart.
             Case{"as the program indexes at once", searchIndex::catchUpLimit, 4,
                  2 * taken + 9 + pieces, 19, true, false},
             Case{"a row past the bytes goes to the next part",
                  {1000, taken + 4},
                  1,
                  taken,
                  0,
                  false,
                  false},
             Case{"a row larger than the limit goes alone", {1000, 100}, 1, taken, 0, false, false},
             Case{"bounded by rows", {2, plenty}, 2, taken + 5 + pieces, 19, false, false},
             Case{"every row and piece",
                  {1000, plenty},
                  4,
                  2 * taken + 9 + pieces + pieceBytes(300'001),
                  38,
                  true,
                  true},
             Case{"pieces beside rows only within the bytes",
                  {1000, 2 * taken + 9 + 2 * piece},
                  4,
                  2 * taken + 9 + 2 * piece,
                  2,
                  true,
                  false},
         }) {
        const auto part = measure(c.limit);
        EXPECT_EQ(part.work.rows, c.rows) << c.name;
        EXPECT_EQ(part.work.bytes, c.bytes) << c.name;
        EXPECT_EQ(part.pieces.size(), c.pieces) << c.name;
        EXPECT_EQ(part.rowsWhole, c.rowsWhole) << c.name;
        EXPECT_EQ(part.whole, c.whole) << c.name;
    }

    sqlite3_exec(raw.get(), "BEGIN;", nullptr, nullptr, nullptr);
    const auto all = searchIndex::ListedPart::measure(raw.get(), {1000, plenty});
    ASSERT_TRUE(all);
    // The long rows, with the bytes of their values.
    ASSERT_EQ(all->longRows.size(), 2u);
    EXPECT_EQ(all->longRows[0].second, 300'000);
    EXPECT_EQ(all->longRows[1].second, 300'001);
    ASSERT_TRUE(all->whole && all->index(raw.get()));
    ASSERT_EQ(sqlite3_exec(raw.get(), "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(listedRows(), 0);
    ASSERT_EQ(sqlite3_exec(raw.get(),
                           "DELETE FROM items WHERE text = 'tiny';"
                           "UPDATE items SET text = 'now short' WHERE length(text) = 300001;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto changed = measure({1000, plenty});
    EXPECT_EQ(changed.work.rows, 2);
    // The changed row's new text and what the index held of it (its first bytes, with two bytes
    // of padding, given without their repeats), and what the index held of the deleted one.
    const auto held = searchIndex::distinctTrigrams(
        searchIndex::indexedText(large.substr(0, static_cast<std::size_t>(taken))));
    EXPECT_EQ(changed.work.bytes, (9 + static_cast<std::int64_t>(held.size())) + (4 + 2));
    EXPECT_THAT(changed.longRows, IsEmpty());
}

// A copy of any length is indexed at once by its beginning, so that the opening, a search and a
// build never spend more on one row than on a short one; the rest of it, in pieces, is left to a
// build apart. The search finds it whole, its end included, before the build (comparing it with
// the query wherever the index leaves off) and after.
TEST_F(SearchIndexCatchUpTest, LongTextListedAtQuitIsIndexedByItsBeginningAtOpening) {
    addIndexedRows(1500);
    const auto log = largeLog(10);
    ASSERT_TRUE(db->insert(log));
    db->close();

    ASSERT_FALSE(db->open().has_value());
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_TRUE(db->searchIndexBuildOwed()); // its pieces
    EXPECT_EQ(listedRows(), 0);
    for (int built = 0; built < 2; ++built) {
        EXPECT_THAT(idsOf(search("THE NEEDLE ✓")), ElementsAre(log.id));
        EXPECT_THAT(idsOf(search("request handled")), ElementsAre(log.id));
        EXPECT_THAT(search("row 1234"), SizeIs(1));
        EXPECT_THAT(search("needle ✗"), IsEmpty());
        build();
    }
    EXPECT_FALSE(db->searchIndexBuildOwed());
    RawSqlite raw(file);
    const std::string rowid =
        raw.scalar("SELECT rowid FROM items WHERE id = '" + log.id.toString() + "';");
    // Its first bytes, given to the index without their repeats.
    const auto held = searchIndex::distinctTrigrams(searchIndex::indexedText(
        log.text->substr(0, static_cast<std::size_t>(searchIndex::indexedValueBytes))));
    EXPECT_EQ(raw.scalar("SELECT c0 FROM items_search_content WHERE id = " + rowid + ";"), held);
    EXPECT_EQ(raw.scalar("SELECT bytes FROM items_search_long WHERE item_rowid = " + rowid + ";"),
              std::to_string(log.text->size()));
}

// The same copy made while the program runs, then changed and deleted.
TEST_F(SearchIndexCatchUpTest, LongTextCopiedWhileOpenIsIndexedByTheNextSearch) {
    addIndexedRows(1500);
    const auto log = largeLog(10);
    ASSERT_TRUE(db->insert(log));
    ASSERT_TRUE(db->insert(textItem("a short note", 11)));

    EXPECT_THAT(idsOf(search("the needle")), ElementsAre(log.id));
    EXPECT_THAT(search("short note"), SizeIs(1));
    EXPECT_EQ(listedRows(), 0);
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_TRUE(db->searchIndexBuildOwed()); // the pieces of the rest of it
    build();
    EXPECT_THAT(idsOf(search("the needle")), ElementsAre(log.id));
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_long;"), "1");

    ASSERT_TRUE(db->updateText(log.id, "a log no longer"));
    EXPECT_THAT(search("the needle"), IsEmpty());
    EXPECT_THAT(idsOf(search("no longer")), ElementsAre(log.id));
    EXPECT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_long;"), "0");
    ASSERT_TRUE(db->updateText(log.id, *log.text));
    ASSERT_TRUE(db->deleteItem(log.id));
    EXPECT_THAT(search("the needle"), IsEmpty());
    RawSqlite raw(file);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search_long;"), "0");
    // The index knows how many rows it holds without counting them.
    EXPECT_EQ(raw.scalar("SELECT indexed_rows FROM items_search_state;"), "1501");
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM items_search_content;"), "1501");
}

// A build of rows that hold a very long text goes in short slices, between which the writer's
// changes are written: copies made between them are found once it is done, and so is the text.
TEST_F(SearchIndexCatchUpTest, CopiesBetweenSlicesOfABuildOfALongTextAreFound) {
    std::string huge;
    while (huge.size() < 16'000'000)
        huge += "12:00:01 INFO request handled in 12 ms\n";
    // First, so that the build takes it first.
    std::vector<ClipboardItem> rows{textItem(huge + "the end of the log", 0)};
    for (int i = 0; i < 3000; ++i)
        rows.push_back(textItem("row " + std::to_string(i), -1 - i));
    ASSERT_TRUE(db->insertBatch(rows));
    db->close();
    RawSqlite(file).exec("DROP TABLE items_search;");
    ASSERT_FALSE(db->open().has_value());
    ASSERT_TRUE(db->searchIndexBuildOwed());

    int copies = 0;
    int slices = 0;
    for (bool more = true; more; ++slices) {
        const auto slice = db->runUpkeepSlice();
        ASSERT_FALSE(slice.failed);
        more = slice.more;
        if (copies < 20) {
            EXPECT_TRUE(db->insert(
                textItem("copied during the build " + std::to_string(copies), 100 + copies)));
            ++copies;
        }
    }
    EXPECT_GT(slices, 1) << "the build did not go in slices";
    EXPECT_FALSE(db->searchIndexBuildOwed());
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_THAT(search("copied during the build"), SizeIs(copies));
    EXPECT_THAT(search("the end of the log"), SizeIs(1));
}

// The pieces of a long text are indexed a part at a time, each part a few of them: the text is
// read about once for all of them, not walked through up to each part's pieces again. An edit
// made halfway (of the same length, the needle moved) has its own bytes indexed, not those read
// before it.
TEST_F(SearchIndexCatchUpTest, ALongTextIsReadAboutOnceForItsPieces) {
    std::string log;
    while (log.size() < 12'000'000)
        log += "12:00:01 INFO request handled in 12 ms\n";
    auto item = textItem(log + "the first needle", 0);
    ASSERT_TRUE(db->insert(item));
    const auto before = bytesReadSoFar();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(runUpkeep(*db));
    EXPECT_LT(bytesReadSoFar() - before, 3 * static_cast<std::int64_t>(log.size()));
    EXPECT_THAT(search("the first needle"), SizeIs(1));

    // Halfway through the pieces of the edited text, it is edited again.
    ASSERT_TRUE(db->updateText(item.id, "the second needle" + log));
    for (int slices = 0; slices < 5; ++slices)
        ASSERT_FALSE(db->runUpkeepSlice().failed);
    ASSERT_EQ(RawSqlite(file).scalar("SELECT count(*) FROM items_search_piece_pending;"), "1");
    ASSERT_TRUE(db->updateText(item.id, log + "the third needle!"));
    ASSERT_TRUE(runUpkeep(*db));
    EXPECT_THAT(search("the first needle"), IsEmpty());
    EXPECT_THAT(search("the second needle"), IsEmpty());
    EXPECT_THAT(search("the third needle!"), SizeIs(1));
    EXPECT_THAT(search("handled in 12 ms"), SizeIs(1));
    EXPECT_EQ(SearchIndexCheck(file).run(), SearchIndexVerdict::describesRows);
}

// Most of the history deleted at once with the sqlite3 tool, as the README invites, while the
// program runs: the first search compares every row instead of indexing the deletions first.
TEST_F(SearchIndexCatchUpTest, BulkDeleteWithTheSqliteShellIsLeftToTheBuild) {
    const int deleted = static_cast<int>(searchIndex::catchUpLimit.rows) + 500;
    addIndexedRows(deleted);
    ASSERT_TRUE(db->insertBatch({textItem("kept note ꙮ", 1), textItem("kept list", 2)}));
    ASSERT_EQ(listedRows(), 0);

    std::string said;
    ASSERT_EQ(sqliteShell(file, "DELETE FROM items WHERE text LIKE 'row %';", said), 0) << said;
    EXPECT_THAT(search("kept"), SizeIs(2));
    EXPECT_THAT(search("row 12"), IsEmpty());
    EXPECT_EQ(listedRows(), deleted);
    EXPECT_TRUE(db->searchIndexBuildOwed());

    build();
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_EQ(listedRows(), 0);
    EXPECT_EQ(indexedRows(), 2);
    EXPECT_THAT(search("ꙮ"), SizeIs(1));
}

// The writer keeps the statements of its upkeep for its connection: once the history is opened
// again, or another file is put at its path meanwhile, a copy is indexed in the file open now.
TEST_F(SearchIndexCatchUpTest, CopiesAfterTheHistoryIsOpenedAgainAreIndexedInTheFileOpenNow) {
    ASSERT_TRUE(db->insert(textItem("first copy", 1)));
    ASSERT_TRUE(runUpkeep(*db));
    ASSERT_EQ(listedRows(), 0);
    ASSERT_EQ(indexedRows(), 1);

    db->close();
    ASSERT_FALSE(db->open().has_value());
    ASSERT_TRUE(db->hasSearchIndex());
    ASSERT_TRUE(db->insert(textItem("second copy", 2)));
    EXPECT_TRUE(runUpkeep(*db));
    EXPECT_EQ(listedRows(), 0);
    EXPECT_EQ(indexedRows(), 2);

    db->close();
    const auto earlier = file.parent_path() / "earlier.sqlite3";
    std::filesystem::rename(file, earlier);
    ASSERT_FALSE(db->open().has_value());
    ASSERT_TRUE(db->hasSearchIndex());
    ASSERT_TRUE(db->insert(textItem("third copy", 3)));
    EXPECT_TRUE(runUpkeep(*db));
    EXPECT_EQ(listedRows(), 0);
    EXPECT_EQ(indexedRows(), 1);
    EXPECT_THAT(search("third"), SizeIs(1));
    db->close();
    RawSqlite before(earlier);
    EXPECT_EQ(before.scalar("SELECT count(*) FROM items_search;"), "2");
    EXPECT_EQ(before.scalar("SELECT count(*) FROM items_search_pending;"), "0");
}

// Clear All empties the index with the table instead of listing every row for a search.
TEST_F(SearchIndexCatchUpTest, ClearAllEmptiesTheIndexAtOnce) {
    addIndexedRows(static_cast<int>(searchIndex::catchUpLimit.rows) + 500);
    ASSERT_TRUE(db->clearAll());
    EXPECT_EQ(listedRows(), 0);
    EXPECT_EQ(indexedRows(), 0);
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_FALSE(db->searchIndexBuildOwed());

    addIndexedRows(1500);
    ASSERT_TRUE(db->insert(textItem("copied after the clear ✓", 10)));
    EXPECT_THAT(search("AFTER THE CLEAR"), SizeIs(1));
    EXPECT_THAT(search("row 1499"), SizeIs(1));
    EXPECT_EQ(indexedRows(), 1501);
}

// A build the opening owed is not needed once everything is cleared.
TEST_F(SearchIndexCatchUpTest, ClearAllEndsAnOwedBuild) {
    openOwingABuild(static_cast<int>(searchIndex::catchUpLimit.rows) + 500);

    ASSERT_TRUE(db->clearAll());
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_FALSE(db->searchIndexBuildOwed());
    EXPECT_EQ(listedRows(), 0);
    ASSERT_TRUE(db->insert(textItem("first after the clear", 10)));
    EXPECT_THAT(search("first after"), SizeIs(1));
}

} // namespace
} // namespace tandle::test
