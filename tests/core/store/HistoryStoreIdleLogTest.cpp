// The store left idle after a burst of small copies: the writer folds the short log they left into
// the file, so the end has nothing to write; the fold is the program's own work, never taken for
// another program's change.
#include "tests/core/store/HistoryStoreFixture.h"

#include "core/storage/HistoryWriter.h"
#include "core/storage/SessionRecord.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tandle::test
