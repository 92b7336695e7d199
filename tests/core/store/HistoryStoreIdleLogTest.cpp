// The store left idle after a burst of small copies: the writer folds the short log they left into
// the file, so the end has nothing to write; the fold is the program's own work, never taken for
// another program's change.
#include "tests/core/store/HistoryStoreFixture.h"

#include "core/storage/HistoryWriter.h"
#include "core/storage/SessionRecord.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace tandle::test {
namespace {

class IdleLog : public HistoryStoreFixture {
protected:
    std::uintmax_t logBytes() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(history.string() + "-wal", error);
        return error ? 0 : size;
    }

    const std::filesystem::path history = dir / "history.sqlite3";
};

TEST_F(IdleLog, SmallCopiesLeaveNoLogOnceTheStoreIsIdleAndTheCloseWritesNothing) {
    openStore();
    store->scheduleStartUpUpkeep();
    settle();
    // A burst: each copy comes before the one ahead of it has been idle long enough.
    for (int i = 0; i < 20; ++i) {
        store->addText("small copy " + std::to_string(i) + " · نسخة قصيرة", "org.gnome.TextEditor",
                       "Text Editor");
        settle();
        executor.advance(1);
    }
    ASSERT_GT(logBytes(), 0u) << "the burst's copies were folded one by one";
    const auto outside = store->outsideVersion();
    int announced = 0;
    auto announcements = store->changed.connect([&announced] { ++announced; });

    executor.advance(HistoryWriter::idleFoldSeconds);
    EXPECT_EQ(logBytes(), 0u) << "the idle store left the copies' log for the close";

    // The reading connection sees the file move: the writer knows the move as its own, so the
    // list is not read again.
    store->resetToInitialPage();
    settle();
    store->resetToInitialPage();
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(store->outsideVersion(), outside);

    const auto folded = historyFile::identityOf(history);
    store->close();
    store.reset();
    const auto closed = historyFile::identityOf(history);
    EXPECT_EQ(closed.size, folded.size) << "the close still had a log to fold";
    EXPECT_EQ(closed.modifiedNanoseconds, folded.modifiedNanoseconds);

    openStore();
    ASSERT_EQ(store->items.get().size(), 20u);
    EXPECT_EQ(store->items.get().front().text, "small copy 19 · نسخة قصيرة");
}

// A quit right after a copy of megabytes, before the writer has folded its log: the end leaves
// the log beside the file instead of waiting for its copy and syncs, and the next start reads the
// copy through it and folds it once idle.
TEST_F(IdleLog, AQuitRightAfterALargeCopyLeavesItsLogToTheNextStart) {
    openStore();
    store->scheduleStartUpUpkeep();
    settle();
    executor.advance(HistoryWriter::idleFoldSeconds);
    const std::string large = std::string(6'000'000, 'x') + " · большая копия";
    store->addText(large, "org.gnome.TextEditor", "Text Editor");
    // The writer writes the copy, and the quit comes before its next turn. (Counted on a
    // connection that goes at once: the writer's is then the last, which the close folds with.)
    const auto rows = [this] {
        sqlite3* db = nullptr;
        std::int64_t count = -1;
        if (sqlite3_open_v2(history.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM items;", -1, &statement, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        sqlite3_close_v2(db);
        return count;
    };
    while (rows() == 0 && executor.runNewestBackground()) {
    }
    ASSERT_EQ(rows(), 1);
    const auto written = historyFile::identityOf(history);
    ASSERT_GT(written.logSize, 2'000'000);
    store->close();
    store.reset();
    const auto closed = historyFile::identityOf(history);
    EXPECT_EQ(closed.size, written.size) << "the quit folded the copy's log";
    EXPECT_GT(closed.logSize, 2'000'000);

    openStore();
    store->scheduleStartUpUpkeep();
    ASSERT_EQ(store->items.get().size(), 1u);
    EXPECT_EQ(store->fullText(store->items.get().front()), large);
    settle();
    executor.advance(HistoryWriter::idleFoldSeconds);
    executor.advance(HistoryWriter::idleFoldSeconds);
    EXPECT_EQ(logBytes(), 0u);
    EXPECT_GT(historyFile::identityOf(history).size, written.size);
}

} // namespace
} // namespace tandle::test
