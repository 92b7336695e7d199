// How much of the search index the program's own connection brings up to date at once: an
// opening, a search or a batch index the listed rows only within searchIndex::catchUpLimit
// (rows and bytes of text); more is left to a build apart, and searches compare every row
// meanwhile, so that their results stay right.
#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "tests/core/storage/HistoryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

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

    // Runs the build the database owes, as the store does on another thread.
    void build() {
        if (!db->searchIndexBuildOwed())
            return;
        const auto started = db->startSearchIndexBuild();
        const bool complete = started->run();
        db->searchIndexBuilt(started, complete);
        ASSERT_TRUE(complete);
    }

    // A log whose text alone is more than an opening or a search indexes at once.
    static ClipboardItem largeLog(double createdAt) {
        std::string text;
        while (text.size() <= static_cast<std::size_t>(searchIndex::catchUpLimit.bytes))
            text += "12:00:01 INFO request handled in 12 ms\n";
        return textItem(text + "the needle ✓ at its end", createdAt);
    }
};

// A part is as large as the text it indexes: the rows' values and, for a row deleted or
// changed, what the index held of it; at least one row whatever its size.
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
    struct Case {
        const char* name;
        searchIndex::Work limit;
        std::int64_t rows;
        std::int64_t bytes;
        bool whole;
    };
    for (const auto& c : {
             Case{"as the program indexes at once", searchIndex::catchUpLimit, 2, 300'005, false},
             Case{"a row past the bytes goes to the next part", {1000, 300'004}, 1, 300'000, false},
             Case{"a row larger than the limit goes alone", {1000, 100}, 1, 300'000, false},
             Case{"bounded by rows", {2, plenty}, 2, 300'005, false},
             Case{"every row", {1000, plenty}, 4, 600'010, true},
         }) {
        const auto part = measure(c.limit);
        EXPECT_EQ(part.work.rows, c.rows) << c.name;
        EXPECT_EQ(part.work.bytes, c.bytes) << c.name;
        EXPECT_EQ(part.whole, c.whole) << c.name;
    }

    sqlite3_exec(raw.get(), "BEGIN;", nullptr, nullptr, nullptr);
    const auto all = searchIndex::ListedPart::measure(raw.get(), {1000, plenty});
    ASSERT_TRUE(all && all->whole && all->index(raw.get()));
    ASSERT_EQ(sqlite3_exec(raw.get(), "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(listedRows(), 0);
    ASSERT_EQ(sqlite3_exec(raw.get(),
                           "DELETE FROM items WHERE text = 'tiny';"
                           "UPDATE items SET text = 'now short' WHERE length(text) = 300001;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto changed = measure({1000, plenty});
    EXPECT_EQ(changed.work.rows, 2);
    // The changed row's new text and what the index held of it (with its two bytes of padding),
    // and what the index held of the deleted one.
    EXPECT_EQ(changed.work.bytes, (9 + 300'001 + 2) + (4 + 2));
}

// A large copy the program had not indexed when it quit: the next start does not index it
// while the program waits; the row is found all the same, and the build apart indexes it.
TEST_F(SearchIndexCatchUpTest, LargeTextListedAtQuitIsLeftToTheBuildAtOpening) {
    addIndexedRows(1500);
    const auto log = largeLog(10);
    ASSERT_TRUE(db->insert(log));
    db->close();

    ASSERT_FALSE(db->open().has_value());
    EXPECT_FALSE(db->hasSearchIndex());
    EXPECT_TRUE(db->searchIndexBuildOwed());
    EXPECT_EQ(listedRows(), 1);
    EXPECT_THAT(idsOf(search("THE NEEDLE ✓")), ElementsAre(log.id));
    EXPECT_EQ(listedRows(), 1);

    build();
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_EQ(listedRows(), 0);
    EXPECT_THAT(idsOf(search("THE NEEDLE ✓")), ElementsAre(log.id));
    EXPECT_THAT(search("row 1234"), SizeIs(1));
}

// The same copy made while the program runs: the search after it does not index it either.
TEST_F(SearchIndexCatchUpTest, LargeTextCopiedWhileOpenIsLeftToTheBuildByTheNextSearch) {
    addIndexedRows(1500);
    const auto log = largeLog(10);
    ASSERT_TRUE(db->insert(log));
    ASSERT_TRUE(db->insert(textItem("a short note", 11)));

    EXPECT_THAT(idsOf(search("the needle")), ElementsAre(log.id));
    EXPECT_THAT(search("short note"), SizeIs(1));
    EXPECT_EQ(listedRows(), 2);
    EXPECT_FALSE(db->hasSearchIndex());
    EXPECT_TRUE(db->searchIndexBuildOwed());

    build();
    EXPECT_EQ(listedRows(), 0);
    EXPECT_THAT(idsOf(search("the needle")), ElementsAre(log.id));
    EXPECT_THAT(search("short note"), SizeIs(1));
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

// A reopening (the integrity check's repair) cancels the running build and the new opening
// starts another; the cancelled one's late outcome must neither forget the new build, which
// closing must then stop, nor say that the index is complete.
TEST_F(SearchIndexCatchUpTest, OutcomeOfACancelledBuildDoesNotOrphanTheNextOne) {
    const int rows = static_cast<int>(searchIndex::catchUpLimit.rows) + 500;
    openOwingABuild(rows);
    const auto cancelled = db->startSearchIndexBuild();
    ASSERT_FALSE(db->open().has_value());
    ASSERT_TRUE(db->searchIndexBuildOwed());
    const auto running = db->startSearchIndexBuild();

    EXPECT_FALSE(cancelled->run());
    db->searchIndexBuilt(cancelled, false);
    EXPECT_FALSE(db->searchIndexBuildOwed());
    db->close();
    EXPECT_FALSE(running->run()) << "the build went on after the history was closed";
    EXPECT_EQ(listedRows(), rows);
}

TEST_F(SearchIndexCatchUpTest, CompleteOutcomeOfABuildBeforeAReopeningIsIgnored) {
    const int rows = static_cast<int>(searchIndex::catchUpLimit.rows) + 500;
    openOwingABuild(rows);
    const auto finished = db->startSearchIndexBuild();
    ASSERT_TRUE(finished->run());
    // Before its outcome is taken: every row changed by another program, the file reopened.
    std::string said;
    ASSERT_EQ(sqliteShell(file, "UPDATE items SET text = text || ' edited';", said), 0) << said;
    ASSERT_FALSE(db->open().has_value());
    const auto next = db->startSearchIndexBuild();

    db->searchIndexBuilt(finished, true);
    EXPECT_FALSE(db->hasSearchIndex());
    EXPECT_EQ(listedRows(), rows);
    EXPECT_THAT(search("row 1234 edited"), SizeIs(1));
    const bool complete = next->run();
    db->searchIndexBuilt(next, complete);
    EXPECT_TRUE(db->hasSearchIndex());
    EXPECT_EQ(listedRows(), 0);
    EXPECT_THAT(search("row 1234 edited"), SizeIs(1));
}

} // namespace
} // namespace tandle::test
