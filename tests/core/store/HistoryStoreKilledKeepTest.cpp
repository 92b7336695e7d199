// The program killed while the history it has open is away from its path: another file put
// there, or the history moved away (and perhaps put back). The log beside the path is the
// history open's until it is kept; the next start reads every change that was committed, and
// never reads another file through that log.
#include "tests/core/store/ReplacedHistoryFixture.h"
#include "tests/support/KilledHistoryRun.h"

#include "core/storage/LogMark.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <csignal>
#include <unistd.h>

namespace tandle::test {
namespace {

namespace fs = std::filesystem;
using historyFile::KeepStep;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The step of keeping the history at which the child kills itself.
std::optional<KeepStep> killStep;

void killAtStep(KeepStep step) {
    if (step == killStep)
        ::kill(::getpid(), SIGKILL);
}

class KilledAwayFromItsPath : public ReplacedHistoryFixture {
protected:
    void SetUp() override {
        writeHistory(historyFile(), numbered("earlier ", 300));
        writeHistory(otherFile, numbered("another program's ", 5));
        otherBytes = bytesOf(otherFile);
    }

    // In the child: a session that commits two copies, its frames held in the log (a reader
    // reading on keeps them from being folded into the file), then the history moved away from
    // its path (to `aside`), and the other file put there unless `removed`.
    bool sessionMovedAway(bool removed) {
        openWatchedStore();
        sqlite3* reader = nullptr;
        sqlite3_open_v2(historyFile().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM items;", nullptr, nullptr, nullptr);
        copy("this session 0");
        copy("this session 1");
        fs::rename(historyFile(), aside);
        if (!removed)
            fs::rename(otherFile, historyFile());
        return fs::file_size(historyFile().string() + "-wal") > 0;
    }

    // The writer looks at the path (as before any change) and keeps the history, or waits.
    void writerLooks() {
        store->followOutsideChanges();
        settle();
    }

    // The writer looks while the disk has no room for the copy: whether the history waits.
    bool waitsForRoom() {
        disk.setFull(true);
        writerLooks();
        return !notices.empty();
    }

    void putBack() {
        if (fs::exists(historyFile()))
            fs::rename(historyFile(), dir / "other" / "put away.sqlite3");
        fs::rename(aside, historyFile());
    }

    // The next start, as it opens the history: every copy committed, nothing found damaged.
    void expectEveryCommittedCopy() {
        openWatchedStore();
        EXPECT_THAT(notices, Not(Contains(HasSubstr("damaged"))));
        EXPECT_THAT(notices, Not(Contains(HasSubstr("latest changes are lost"))));
        EXPECT_EQ(storedCount(), 302);
        for (const auto& text : {"this session 0", "this session 1", "earlier 0", "earlier 299"})
            EXPECT_EQ(store->filtered(text, ItemCategory::all).size(), 1u) << text;
        EXPECT_THAT(filesStartingWith(dir.path(), "history.sqlite3.log-elsewhere"), IsEmpty());
    }

    const fs::path otherFile = dir / "other" / "history.sqlite3";
    const fs::path aside = dir / "other" / "moved away.sqlite3";
    std::string otherBytes;
};

struct KeepKill {
    const char* name;
    bool removed;   // moved away with nothing put in its place
    bool waitFirst; // no room at first: the history waits, and is kept once there is room
    KeepStep step;
};

void PrintTo(const KeepKill& c, std::ostream* out) {
    *out << c.name;
}

class KilledWhileKeeping : public KilledAwayFromItsPath,
                           public ::testing::WithParamInterface<KeepKill> {};

TEST_P(KilledWhileKeeping, NextStartHasEveryCommittedCopyAndTheOtherFileSetAsideWhole) {
    ASSERT_TRUE(runUntilKilled([this] {
        if (!sessionMovedAway(GetParam().removed))
            return false;
        if (GetParam().waitFirst) {
            if (!waitsForRoom())
                return false;
            disk.setFull(false);
        }
        killStep = GetParam().step;
        historyFile::setKeepStepProbe(killAtStep);
        writerLooks();
        executor.advance(HistoryStore::retryIntervalSeconds);
        settle();
        return false; // the step never came
    }));

    expectEveryCommittedCopy();
    EXPECT_FALSE(fs::exists(historyFile().string() + ".kept"));
    if (GetParam().removed)
        return;
    const auto setAside = filesStartingWith(dir.path(), "history.sqlite3.replacement-");
    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_TRUE(bytesOf(setAside.front()) == otherBytes) << "the other file was changed";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, KilledWhileKeeping,
    ::testing::Values(KeepKill{"marked", false, false, KeepStep::marked},
                      KeepKill{"closed", false, false, KeepStep::closed},
                      KeepKill{"logRemoved", false, false, KeepStep::logRemoved},
                      KeepKill{"otherSetAside", false, false, KeepStep::otherSetAside},
                      KeepKill{"inPlace", false, false, KeepStep::inPlace},
                      KeepKill{"closedAfterAWait", false, true, KeepStep::closed},
                      KeepKill{"logRemovedAfterAWait", false, true, KeepStep::logRemoved},
                      KeepKill{"removedClosed", true, false, KeepStep::closed},
                      KeepKill{"removedLogRemoved", true, false, KeepStep::logRemoved},
                      KeepKill{"removedInPlace", true, false, KeepStep::inPlace}),
    [](const auto& info) { return std::string(info.param.name); });

// The history waits for room to be kept (the disk is full), and is put back at its path (from
// where it was moved, as from the trash) before the kill or after it, before the next start:
// the log beside the path is that file's again.
struct PutBack {
    const char* name;
    bool removed;
    bool beforeTheKill;
};

void PrintTo(const PutBack& c, std::ostream* out) {
    *out << c.name;
}

class PutBackWhileWaiting : public KilledAwayFromItsPath,
                            public ::testing::WithParamInterface<PutBack> {};

TEST_P(PutBackWhileWaiting, NextStartKeepsItsLogAndEveryCommittedCopy) {
    ASSERT_TRUE(runUntilKilled([this] {
        if (!sessionMovedAway(GetParam().removed) || !waitsForRoom())
            return false;
        if (GetParam().beforeTheKill)
            putBack(); // the writer's next look is 10 seconds away
        return true;
    }));
    if (!GetParam().beforeTheKill)
        putBack();

    expectEveryCommittedCopy();
    EXPECT_FALSE(fs::exists(historyFile().string() + ".kept"));
    if (!GetParam().removed)
        EXPECT_TRUE(bytesOf(dir / "other" / "put away.sqlite3") == otherBytes);
}

INSTANTIATE_TEST_SUITE_P(Routes, PutBackWhileWaiting,
                         ::testing::Values(PutBack{"beforeTheKill", false, true},
                                           PutBack{"afterTheKill", false, false},
                                           PutBack{"removedBeforeTheKill", true, true},
                                           PutBack{"removedAfterTheKill", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
