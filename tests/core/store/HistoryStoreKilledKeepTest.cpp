// The program killed while the history it has open is away from its path: another file put
// there, or the history moved away (and perhaps put back). The log beside the path is the
// history open's until it is kept; the next start never reads another file through that log,
// and finds every change that was committed in the history or in that log, set aside whole
// and told.
#include "tests/core/store/ReplacedHistoryFixture.h"
#include "tests/support/ForeignHistoryFiles.h"
#include "tests/support/KilledHistoryRun.h"

#include "core/storage/LogMark.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <unistd.h>

namespace tandle::test {
namespace {

namespace fs = std::filesystem;
using historyFile::KeepStep;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Rewrites the file at `path` in place (the same inode) with `bytes`.
void rewriteInPlace(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void touchLater(const fs::path& path) {
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(7));
}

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
        EXPECT_THAT(notices, Not(Contains(HasSubstr("set aside"))));
        EXPECT_EQ(storedCount(), 302);
        for (const auto& text : {"this session 0", "this session 1", "earlier 0", "earlier 299"})
            EXPECT_EQ(store->filtered(text, ItemCategory::all).size(), 1u) << text;
        EXPECT_THAT(filesStartingWith(dir.path(), "history.sqlite3.log-elsewhere"), IsEmpty());
    }

    // The next start, as it opens the history: the file at the path read as it stands (the
    // other history's rows, or a new history when `otherRows` is 0), and the log the run left set
    // aside whole, the user told where: read with the history it was written for (as the kill
    // left it), it holds every copy committed.
    void expectTheLogSetAsideAndTold(std::int64_t otherRows, const std::string& historyAtTheKill) {
        openWatchedStore();
        EXPECT_THAT(notices, Not(Contains(HasSubstr("damaged"))));
        const auto told = std::find_if(notices.begin(), notices.end(), [](const auto& notice) {
            return notice.find("set aside") != std::string::npos;
        });
        ASSERT_NE(told, notices.end()) << "the set-aside log was not told";
        const fs::path log = told->substr(told->rfind('\n') + 1);
        EXPECT_THAT(log.string(), HasSubstr((dir / "history.sqlite3.log-set-aside-").string()));
        ASSERT_TRUE(fs::exists(log));
        EXPECT_TRUE(bytesOf(aside) == historyAtTheKill) << "the history the log is for changed";
        EXPECT_EQ(rowsWithLog(dir / "scratch", aside, log), 302);
        EXPECT_EQ(storedCount(), otherRows);
        if (otherRows > 0)
            EXPECT_EQ(store->filtered("another program's 4", ItemCategory::all).size(), 1u);
        EXPECT_EQ(store->filtered("this session", ItemCategory::all).size(), 0u);
        EXPECT_FALSE(fs::exists(historyFile().string() + ".kept"));
        EXPECT_THAT(filesStartingWith(dir.path(), "history.sqlite3.log-elsewhere"), IsEmpty());
        // No file is paired with a log not its own.
        for (const auto& setAside : filesStartingWith(dir.path(), "history.sqlite3."))
            if (!setAside.string().ends_with(".wal") && !setAside.string().ends_with(".shm"))
                EXPECT_FALSE(fs::exists(setAside.string() + "-wal")) << setAside;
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

    if (GetParam().step == KeepStep::copying) {
        // The copy is not whole: the history open, with its log, is where the user moved it.
        if (GetParam().removed)
            EXPECT_FALSE(fs::exists(historyFile()));
        else
            EXPECT_TRUE(bytesOf(historyFile()) == otherBytes) << "the other file was changed";
        expectTheLogSetAsideAndTold(GetParam().removed ? 0 : 5, bytesOf(aside));
        return;
    }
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
    ::testing::Values(KeepKill{"copying", false, false, KeepStep::copying},
                      KeepKill{"copyingAfterAWait", false, true, KeepStep::copying},
                      KeepKill{"removedCopying", true, false, KeepStep::copying},
                      KeepKill{"marked", false, false, KeepStep::marked},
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

// Another file at the history's path when the run is killed, and what happens to it before the
// next start, with no keep begun: the writer never looked (the kill came first), or it waits for
// room to copy the history open.
enum class Route {
    renamedOntoNoLook,         // another history renamed onto the path, killed before a look
    touchedBeforeTheKill,      // the same, that file's time changed before the kill
    touchedAfterTheKill,       // ... after it
    rewrittenAfterTheKill,     // that file rewritten in place by another program after the kill
    removedNoLook,             // the history moved away, nothing put there, no look
    removedWhileWaiting,       // the other file removed while the history waits for room
    touchedWhileWaiting,       // its time changed while the history waits
    rewrittenWhileWaiting,     // rewritten in place while the history waits
    anotherProgramsFileNoLook, // another program's SQLite file renamed onto the path
};

struct RouteCase {
    const char* name;
    Route route;
};

void PrintTo(const RouteCase& c, std::ostream* out) {
    *out << c.name;
}

class KilledWithAnotherFileAtItsPath : public KilledAwayFromItsPath,
                                       public ::testing::WithParamInterface<RouteCase> {};

TEST_P(KilledWithAnotherFileAtItsPath, NextStartReadsThatFileAsItIsAndSetsTheLogAsideWhole) {
    const Route route = GetParam().route;
    const std::string notes = notesFileBytes(dir / "notes");
    if (route == Route::anotherProgramsFileNoLook)
        rewriteInPlace(otherFile, notes);
    ASSERT_TRUE(runUntilKilled([&] {
        if (!sessionMovedAway(route == Route::removedNoLook))
            return false;
        switch (route) {
        case Route::touchedBeforeTheKill:
            touchLater(historyFile());
            break;
        case Route::removedWhileWaiting:
        case Route::touchedWhileWaiting:
        case Route::rewrittenWhileWaiting:
            if (!waitsForRoom())
                return false;
            if (route == Route::removedWhileWaiting)
                fs::remove(historyFile());
            else if (route == Route::touchedWhileWaiting)
                touchLater(historyFile());
            else
                rewriteInPlace(historyFile(), notes);
            break;
        default:
            break;
        }
        return true; // killed before the writer's next look
    }));
    const std::string historyAtTheKill = bytesOf(aside);
    if (route == Route::touchedAfterTheKill)
        touchLater(historyFile());
    if (route == Route::rewrittenAfterTheKill)
        rewriteInPlace(historyFile(), notes);

    const bool notesAtThePath = route == Route::rewrittenAfterTheKill ||
                                route == Route::rewrittenWhileWaiting ||
                                route == Route::anotherProgramsFileNoLook;
    const bool nothingAtThePath =
        route == Route::removedNoLook || route == Route::removedWhileWaiting;
    expectTheLogSetAsideAndTold(notesAtThePath || nothingAtThePath ? 0 : 5, historyAtTheKill);
    if (notesAtThePath) {
        // Another program's file is set aside as it was, and read alone holds its 300 notes.
        EXPECT_THAT(notices, Contains(HasSubstr("belongs to another program")));
        const auto setAside = filesStartingWith(dir.path(), "history.sqlite3.unusable-");
        ASSERT_EQ(setAside.size(), 1u);
        EXPECT_TRUE(bytesOf(setAside.front()) == notes) << "the other program's file was changed";
        EXPECT_FALSE(fs::exists(setAside.front().string() + "-wal"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routes, KilledWithAnotherFileAtItsPath,
    ::testing::Values(RouteCase{"renamedOntoNoLook", Route::renamedOntoNoLook},
                      RouteCase{"touchedBeforeTheKill", Route::touchedBeforeTheKill},
                      RouteCase{"touchedAfterTheKill", Route::touchedAfterTheKill},
                      RouteCase{"rewrittenAfterTheKill", Route::rewrittenAfterTheKill},
                      RouteCase{"removedNoLook", Route::removedNoLook},
                      RouteCase{"removedWhileWaiting", Route::removedWhileWaiting},
                      RouteCase{"touchedWhileWaiting", Route::touchedWhileWaiting},
                      RouteCase{"rewrittenWhileWaiting", Route::rewrittenWhileWaiting},
                      RouteCase{"anotherProgramsFileNoLook", Route::anotherProgramsFileNoLook}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tandle::test
