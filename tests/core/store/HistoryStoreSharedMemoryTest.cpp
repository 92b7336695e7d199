// The running store when another program makes the history's shared-memory file ("-shm")
// immutable: SQLite has it mapped, and a write into it would end the program. The copies are
// refused and told as a log that cannot be written is, shown meanwhile, and written once the
// file can be written again; a close meanwhile ends cleanly and leaves the log to the next start.
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/FlagApart.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

class SharedMemoryMadeImmutable : public HistoryStoreFixture,
                                  public ::testing::WithParamInterface<bool> {
protected:
    void retry() { executor.advance(HistoryStore::retryIntervalSeconds); }
    std::filesystem::path sharedMemory() const { return dir / "history.sqlite3-shm"; }
    void copy(const std::string& text) {
        clock.advance(1);
        store->addText(text, "org.gnome.TextEditor", "Text Editor");
        settle();
    }
};

TEST_P(SharedMemoryMadeImmutable, CopiesAreRefusedToldAndWrittenOnceItCanBe) {
    const bool closedMeanwhile = GetParam();
    openWatchedStore();
    store->scheduleStartUpUpkeep();
    settle();
    copy("before · раньше");
    copy("before, again · 再び");
    ASSERT_EQ(storedCount(), 2);
    // The store's own reading connection last read before these two: its next read moves its
    // read mark.
    ImmutableApart frozen(sharedMemory());
    if (!frozen.isSet())
        GTEST_SKIP() << "this file system has no immutable flag";

    copy("while frozen 1 · 冻结");
    copy("while frozen 2 · 冻结");
    retry();
    EXPECT_THAT(notices, ElementsAre("History can't be saved: disk I/O error"));
    EXPECT_EQ(store->pendingWriteCount(), 2u);
    EXPECT_THAT(textsOf(store->items.get()),
                ElementsAre("while frozen 2 · 冻结", "while frozen 1 · 冻结",
                            "before, again · 再び", "before · раньше"));
    // Pages are read from the file meanwhile.
    store->resetToInitialPage();
    settle();
    EXPECT_THAT(store->items.get(), SizeIs(4u));

    if (closedMeanwhile) {
        // The two refused copies are lost with the end (and told so at the next start); what
        // the file took is all there, its log read at the next opening.
        store.reset();
        EXPECT_TRUE(std::filesystem::exists(dir / "history.sqlite3-wal"));
        frozen.release();
        ASSERT_FALSE(frozen.isSet());
        openStore();
        EXPECT_THAT(textsOf(store->items.get()),
                    ElementsAre("before, again · 再び", "before · раньше"));
        copy("after · после");
        EXPECT_EQ(storedCount(), 3);
        return;
    }
    frozen.release();
    ASSERT_FALSE(frozen.isSet());
    retry();
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_EQ(storedCount(), 4);
    copy("after · после");
    EXPECT_EQ(storedCount(), 5);
    EXPECT_THAT(notices, ElementsAre("History can't be saved: disk I/O error",
                                     "History is saved again, with everything kept meanwhile"));
    store.reset();
    openStore();
    EXPECT_THAT(textsOf(store->items.get()),
                ElementsAre("after · после", "while frozen 2 · 冻结", "while frozen 1 · 冻结",
                            "before, again · 再び", "before · раньше"));
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, SharedMemoryMadeImmutable, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "closedMeanwhile" : "byTheRetry");
                         });

} // namespace
} // namespace tandle::test
