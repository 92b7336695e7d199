// The store when another program makes the history's shared-memory file ("-shm") immutable.
// While it runs: SQLite has it mapped, and a write into it would end the program. The copies are
// refused and told as such, shown meanwhile, and written once the file can be written again; a
// close meanwhile ends cleanly and leaves the log to the next start. At the start: the history
// is opened read-only and told so, and once the file can be written, opened for writing.
#include "tests/core/store/HistoryStoreFixture.h"
#include "tests/support/FlagApart.h"
#include "tests/support/KilledHistoryRun.h"

#include "core/support/Log.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tandle::test {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

std::string sharedMemoryNoticeText(const std::filesystem::path& sharedMemory) {
    return "History can't be saved: its shared-memory file can't be written. Your history is "
           "shown; new copies are kept only until you quit:\n" +
           sharedMemory.string();
}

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
    EXPECT_THAT(notices, ElementsAre(sharedMemoryNoticeText(sharedMemory())));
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
    EXPECT_THAT(notices, ElementsAre(sharedMemoryNoticeText(sharedMemory()),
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

// A run killed with its history open leaves its log and shared-memory file; the shared memory
// is then made immutable, and the next start opens the history read-only.
class SharedMemoryImmutableAtTheStart : public HistoryStoreFixture {
protected:
    void SetUp() override {
        {
            SQLiteHistoryDatabase closed(historyFile());
            ASSERT_FALSE(closed.open().has_value());
            ASSERT_TRUE(closed.insert(textRecord("before the kill · 之前", start)));
        }
        // Made here: the child's own would take the id this process makes next.
        const ClipboardItem inTheLog = textRecord("in the log · в журнале", start + 1);
        ASSERT_TRUE(runUntilKilled([file = historyFile(), inTheLog] {
            // Never closed: the kill leaves the copy in the log.
            auto* run = new SQLiteHistoryDatabase(file);
            return !run->open() && run->insert(inTheLog);
        }));
        ASSERT_TRUE(std::filesystem::exists(sharedMemory()));
        frozen.emplace(sharedMemory());
        if (!frozen->isSet())
            GTEST_SKIP() << "this file system has no immutable flag";
        previousSink =
            Log::setSink([this](LogLevel level, std::string_view, std::string_view line) {
                logged.emplace_back(line);
                if (level == LogLevel::error)
                    errors.emplace_back(line);
            });
    }
    void TearDown() override {
        if (previousSink)
            Log::setSink(*previousSink);
    }

    std::filesystem::path sharedMemory() const { return dir / "history.sqlite3-shm"; }
    void copy(const std::string& text) {
        clock.advance(1);
        store->addText(text, "org.gnome.TextEditor", "Text Editor");
    }
    // Runs what is queued, as settle() does, and says whether it comes to rest within `limit`
    // tasks: a store that opens its history again and again never does.
    bool restsWithin(std::size_t limit = 2000) {
        std::size_t ran = 0;
        while (ran < limit) {
            if (executor.runOneMain()) {
                ++ran;
                continue;
            }
            const std::size_t background = executor.runBackground();
            if (background == 0)
                return true;
            ran += background;
        }
        return false;
    }
    // `seconds` pass, in steps of a tenth, coming to rest after each.
    bool restsThrough(double seconds) {
        for (double passed = 0; passed < seconds; passed += 0.1) {
            executor.advanceMain(0.1);
            if (!restsWithin())
                return false;
        }
        return true;
    }
    std::size_t loggedLines(const std::string& start) const {
        return static_cast<std::size_t>(
            std::count_if(logged.begin(), logged.end(),
                          [&](const auto& line) { return line.starts_with(start); }));
    }

    std::optional<ImmutableApart> frozen;
    std::vector<std::string> logged;
    std::vector<std::string> errors;
    std::optional<Log::Sink> previousSink;
    const std::string kept = "copied while frozen · 冻结";
    const std::string after = "copied once freed · освобождён";
};

// The route a user takes: told at the start which file can't be written; a copy kept; the flag
// gone, the next copy has the history opened for writing, both copies written, and told so.
TEST_F(SharedMemoryImmutableAtTheStart, HistoryIsOpenedForWritingOnceItCanBeWithWhatWasKept) {
    openWatchedStore();
    EXPECT_THAT(notices, ElementsAre(sharedMemoryNoticeText(sharedMemory())));
    EXPECT_THAT(textsOf(store->items.get()),
                ElementsAre("in the log · в журнале", "before the kill · 之前"));
    copy(kept);
    ASSERT_TRUE(restsThrough(HistoryStore::retryIntervalSeconds));
    EXPECT_EQ(store->pendingWriteCount(), 1u);
    EXPECT_TRUE(store->notSaving.get());

    frozen->release();
    ASSERT_FALSE(frozen->isSet());
    copy(after);
    ASSERT_TRUE(restsWithin()) << "the history is opened again and again";
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_FALSE(store->notSaving.get());
    EXPECT_THAT(notices, ElementsAre(sharedMemoryNoticeText(sharedMemory()),
                                     "History is saved again, with everything kept meanwhile"));
    EXPECT_EQ(loggedLines("The history's shared-memory file can be written again"), 1u);
    EXPECT_EQ(loggedLines("The history's shared-memory file cannot be written"), 1u);
    EXPECT_EQ(storedCount(), 4);
    store.reset();
    openStore();
    EXPECT_THAT(textsOf(store->items.get()),
                ElementsAre(after, kept, "in the log · в журнале", "before the kill · 之前"));
}

// The program ends while the writer has let go of the file for the reopening, before the main
// thread's turn that opens it again: the end opens it for writing itself, and writes what waits.
TEST_F(SharedMemoryImmutableAtTheStart, EndWhileTheWriterHasLetGoWritesWhatWaits) {
    openWatchedStore();
    copy(kept);
    ASSERT_TRUE(restsWithin());
    frozen->release();
    copy(after);
    const std::string reopening = "The history's shared-memory file can be written again";
    for (int turns = 0; loggedLines(reopening) == 0 && turns < 100; ++turns)
        if (!executor.runOneMain())
            executor.runBackground();
    ASSERT_EQ(loggedLines(reopening), 1u);
    executor.runBackground(); // the writer lets go; the reader's turn is left queued
    store.reset();

    openStore();
    EXPECT_THAT(textsOf(store->items.get()),
                ElementsAre(after, kept, "in the log · в журнале", "before the kill · 之前"));
}

// Another connection of the process (a reading apart, say) still has the shared memory mapped
// as it was when the history was opened: SQLite maps it read-only for every new connection, so
// the reopening finds the history read-only still. It says so once, tries again at the writer's
// next retry, not at once, and opens the history for writing once that connection has gone.
TEST_F(SharedMemoryImmutableAtTheStart, ATryThatFindsItReadOnlyStillWaitsAndIsLoggedOnce) {
    openWatchedStore();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(historyFile().c_str(), &other, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM items;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    copy(kept);
    ASSERT_TRUE(restsWithin());
    frozen->release();
    copy(after);
    const bool rested = restsWithin() && restsThrough(6 * HistoryStore::retryIntervalSeconds);
    const auto keptMeanwhile = store->pendingWriteCount();
    sqlite3_close_v2(other);
    ASSERT_TRUE(rested) << "the history is opened again and again";
    EXPECT_EQ(keptMeanwhile, 2u);
    EXPECT_EQ(loggedLines("The history's shared-memory file can be written again"), 1u);
    EXPECT_EQ(loggedLines("The history still cannot be written"), 1u);
    EXPECT_EQ(loggedLines("The history's shared-memory file cannot be written"), 1u);
    // Each retry of the same refused change is no new error.
    EXPECT_GT(loggedLines("History write failed"), 1u);
    EXPECT_EQ(
        std::count_if(errors.begin(), errors.end(),
                      [](const auto& line) { return line.starts_with("History write failed"); }),
        1);

    ASSERT_TRUE(restsThrough(HistoryStore::retryIntervalSeconds));
    EXPECT_EQ(store->pendingWriteCount(), 0u);
    EXPECT_THAT(notices, ElementsAre(sharedMemoryNoticeText(sharedMemory()),
                                     "History is saved again, with everything kept meanwhile"));
    EXPECT_EQ(storedCount(), 4);
}

} // namespace
} // namespace tandle::test
