// The store after start-up: the search index the opening left to a build in the background.
#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/SessionRecord.h"
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/ReadCountingVfs.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

namespace tandle::test {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

class SearchIndexAtStartUp : public HistoryStoreFixture {
protected:
    // More rows than an opening indexes at once, "row 0" (oldest) to "row n-1", written in one
    // transaction by this version.
    void writeRows() {
        SQLiteHistoryDatabase db(historyFile());
        ASSERT_FALSE(db.open().has_value());
        writeRows(db);
    }
    std::vector<ClipboardItem> writeRows(SQLiteHistoryDatabase& db) {
        std::vector<ClipboardItem> records;
        for (int i = 0; i < rowCount; ++i)
            records.push_back(textRecord("row " + std::to_string(i), start + i));
        EXPECT_TRUE(db.insertBatch(records));
        return records;
    }

    // A history without its index, as a version without one left it.
    void writeHistoryWithoutIndex() {
        writeRows();
        ASSERT_EQ(fileNumber("DROP TABLE items_search; SELECT 0;"), 0);
    }

    // The first column of the last statement, read on a connection of the test's own.
    std::int64_t fileNumber(const std::string& sql) {
        sqlite3* db = nullptr;
        std::int64_t number = -1;
        sqlite3_open(historyFile().c_str(), &db);
        const char* rest = sql.c_str();
        while (rest && *rest) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, rest, -1, &statement, &rest) != SQLITE_OK)
                break;
            if (statement && sqlite3_step(statement) == SQLITE_ROW)
                number = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return number;
    }

    // A search before the index is built compares every row on the thread apart: runs it (and
    // not the build) and lands its page.
    const std::vector<ClipboardItem>& searchedApart(const std::string& query) {
        EXPECT_TRUE(store->search(query).empty()) << query; // nothing compared on this thread
        EXPECT_TRUE(store->isSearchingApart()) << query;
        EXPECT_TRUE(executor.runNewestBackground());
        executor.runMain();
        return store->search(query);
    }

    const int rowCount = static_cast<int>(searchIndex::catchUpLimit.rows) + 300;
};

TEST_F(SearchIndexAtStartUp, MissingIndexIsBuiltAfterStartUpWhileTheHistoryShowsAndRecords) {
    writeHistoryWithoutIndex();
    openStore();
    // Shown at once, the index not even made: the writer makes it, before it writes the copy.
    EXPECT_THAT(store->items.get(), SizeIs(HistoryStore::pageSize));
    EXPECT_EQ(fileNumber("SELECT count(*) FROM sqlite_master WHERE name = 'items_search';"), 0);
    store->addText("copied before the build · ꙮ", "org.example.editor", "Editor");
    EXPECT_EQ(textsOf(store->items.get()).front(), "copied before the build · ꙮ");
    EXPECT_THAT(searchedApart("row 123"), SizeIs(11)); // 123 and 1230 to 1239, every row compared

    store->scheduleStartUpUpkeep();
    executor.drain();

    EXPECT_EQ(storedCount(), rowCount + 1);
    EXPECT_EQ(fileNumber("SELECT count(*) FROM items_search;"), rowCount + 1);
    EXPECT_EQ(fileNumber("SELECT count(*) FROM items_search_pending;"), 0);
    EXPECT_THAT(store->search("ꙮ"), SizeIs(1));
    EXPECT_THAT(store->search("row 123"), SizeIs(11));
}

// The first start after an update, on a history whose index the earlier version made: its
// opening on the main thread leaves that index as it is, and the writer makes it anew before the
// first change it writes, then builds it.
TEST_F(SearchIndexAtStartUp, IndexOfAnEarlierVersionIsMadeAnewByTheWriterFirst) {
    writeRows();
    ASSERT_EQ(fileNumber("UPDATE items_search_state SET format = 1; SELECT 0;"), 0);
    openStore();
    EXPECT_THAT(store->items.get(), SizeIs(HistoryStore::pageSize));
    EXPECT_EQ(fileNumber("SELECT format FROM items_search_state;"), 1);
    store->addText("copied before the index is made · ꙮ", "org.example.editor", "Editor");
    EXPECT_EQ(fileNumber("SELECT format FROM items_search_state;"), 1);
    EXPECT_THAT(searchedApart("row 123"), SizeIs(11));

    executor.drain();
    EXPECT_NE(fileNumber("SELECT format FROM items_search_state;"), 1);
    EXPECT_EQ(storedCount(), rowCount + 1);
    EXPECT_EQ(fileNumber("SELECT count(*) FROM items_search;"), rowCount + 1);
    EXPECT_EQ(fileNumber("SELECT count(*) FROM items_search_pending;"), 0);
    EXPECT_THAT(store->search("ꙮ"), SizeIs(1));
    EXPECT_THAT(store->search("row 123"), SizeIs(11));
    EXPECT_FALSE(store->isSearchingApart());
}

// Clear History on a large history, then a search: the search answers from what the store shows
// (the clear on its way), never indexing every deletion on the main thread; the writer indexes
// them after the clear, a slice at a time.
TEST_F(SearchIndexAtStartUp, ClearHistoryIsIndexedByTheWritersUpkeep) {
    writeHistoryWithoutIndex();
    openStore();
    store->scheduleStartUpUpkeep();
    executor.drain();
    ASSERT_EQ(fileNumber("SELECT count(*) FROM items_search_pending;"), 0);
    store->addText("starred recipe ✓", "org.example.editor", "Editor");
    store->toggleFavorite(store->items.get().front());

    EXPECT_EQ(store->clearUnprotected(), rowCount);
    EXPECT_THAT(store->search("recipe"), SizeIs(1));
    EXPECT_THAT(store->search("row 12"), IsEmpty());
    // The clear and the copy are on their way: nothing of them is listed for the index yet.
    EXPECT_EQ(fileNumber("SELECT count(*) FROM items_search_pending;"), 0);

    executor.drain();
    EXPECT_EQ(fileNumber("SELECT count(*) FROM items_search_pending;"), 0);
    EXPECT_EQ(fileNumber("SELECT count(*) FROM items_search;"), 1);
    EXPECT_THAT(store->search("recipe"), SizeIs(1));
    EXPECT_THAT(store->search("row 12"), IsEmpty());
}

// The copy of a history in use through SQL text (`sqlite3 h.sqlite3 .dump | sqlite3 copy`),
// with more changes listed than an opening indexes: the copy numbers its rows anew, and the
// build started after start-up indexes only the listed rows. What it leaves is compared with the
// rows, found wrong, made anew and built again, without waiting for a search.
TEST_F(SearchIndexAtStartUp, DumpCopyWithListedChangesIsBuiltAgainAfterStartUp) {
    {
        SQLiteHistoryDatabase db(historyFile());
        ASSERT_FALSE(db.open().has_value());
        const auto records = writeRows(db);
        while (db.runUpkeepSlice().more) {
        }
        ASSERT_TRUE(db.hasSearchIndex());
        ASSERT_TRUE(db.deleteItem(records[77].id));
        std::vector<ClipboardItem> later;
        for (int i = 0; i < rowCount; ++i)
            later.push_back(textRecord("later " + std::to_string(i), start + rowCount + i));
        ASSERT_TRUE(db.insertBatch(later));
    }
    const auto copy = dir / "copy.sqlite3";
    ASSERT_EQ(std::system(("sqlite3 '" + historyFile().string() + "' .dump | sqlite3 '" +
                           copy.string() + "'")
                              .c_str()),
              0);
    std::filesystem::rename(copy, historyFile());
    ASSERT_GT(fileNumber("SELECT count(*) FROM items_search_pending;"),
              searchIndex::catchUpLimit.rows);

    openStore();
    store->scheduleStartUpUpkeep();
    executor.drain();

    EXPECT_EQ(fileNumber("SELECT count(*) FROM items_search_pending;"), 0);
    // Answered on this thread, through the index.
    EXPECT_THAT(store->search("row 1234"), SizeIs(1));
    EXPECT_THAT(store->search("row 77"), SizeIs(10)); // 770 to 779
    EXPECT_THAT(store->search("later 2222"), SizeIs(1));
}

// After a run that did not end cleanly, the index is compared with every row before it is
// trusted. Meanwhile the main thread's first answer compares only the newest rows, however many
// rows the index offers (at a million, all those of a common word), and the page is read apart.
TEST_F(SearchIndexAtStartUp, FirstAnswerBeforeTheIndexIsComparedReadsAsMuchAtAnySize) {
    store.reset();
    const auto readsOfFirstAnswer = [&](int rows) -> std::int64_t {
        std::filesystem::remove_all(historyFile().parent_path());
        std::filesystem::create_directories(historyFile().parent_path());
        {
            SQLiteHistoryDatabase db(historyFile());
            EXPECT_FALSE(db.open().has_value());
            std::vector<ClipboardItem> records;
            for (int i = 0; i < rows; ++i)
                records.push_back(textRecord("lorem ipsum " + std::to_string(i) + " " +
                                                 std::string(200, 'a' + i % 26),
                                             start + i));
            EXPECT_TRUE(db.insertBatch(records));
            for (int slices = 0; slices < 100'000; ++slices) {
                const auto slice = db.runUpkeepSlice();
                if (slice.failed || !slice.more)
                    break;
            }
            EXPECT_TRUE(db.hasSearchIndex());
        }
        const auto record = historyFile::sessionRecordPath(historyFile());
        auto kept = historyFile::readSessionRecord(record);
        EXPECT_TRUE(kept);
        if (!kept)
            return -1;
        kept->open = true;
        EXPECT_TRUE(historyFile::writeSessionRecord(record, *kept));
        ReadCountingVfs vfs;
        openStore();
        const auto before = vfs.reads();
        const auto& first = store->search("lorem ipsum");
        const auto reads = vfs.reads() - before;
        EXPECT_FALSE(first.empty()) << rows;
        EXPECT_TRUE(store->isSearchingApart()) << rows;
        store.reset();
        return reads;
    };
    const auto small = readsOfFirstAnswer(2'500);
    const auto large = readsOfFirstAnswer(10'000);
    ASSERT_GT(small, 0);
    EXPECT_LT(large, small * 3 / 2) << small << " pages read at 2,500 rows";
}

} // namespace
} // namespace tandle::test
