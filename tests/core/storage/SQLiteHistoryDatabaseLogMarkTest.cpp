// A history whose run was killed with changes in its log. The opening reads that log with the
// file at the path only when it was written for that file (the record beside it says which, or
// for a run of an earlier version, its mark); otherwise the log is set aside whole, with the
// changes it holds, and the file at the path is read as it stands. The marks go either way.
#include "tests/core/storage/HistoryFixture.h"
#include "tests/support/ForeignHistoryFiles.h"
#include "tests/support/KilledHistoryRun.h"

#include "core/storage/HistoryFileCheck.h"
#include "core/storage/LogMark.h"
#include "core/storage/LogOwner.h"
#include "core/support/Log.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <fcntl.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>
#include <tuple>

using namespace tandle;
using namespace tandle::test;
using historyFile::LogMark;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> marksBeside(const fs::path& file) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("history.sqlite3.log-elsewhere"))
            found.push_back(entry.path());
    return found;
}

void touch(const fs::path& path) {
    std::ofstream(path).flush();
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The rows of `table` a file of `fileBytes` holds when read with the log at `log` beside it.
std::int64_t rowsWithLogOfBytes(const fs::path& scratch, const std::string& fileBytes,
                                const fs::path& log) {
    fs::create_directories(scratch);
    const auto file = scratch / "as-left.sqlite3";
    putBytes(file, fileBytes);
    return rowsWithLog(scratch, file, log);
}

// A closed history of two rows at `file`, and a run on it killed with two more in its log.
void killedWithLoggedChanges(const fs::path& file) {
    {
        SQLiteHistoryDatabase db(file);
        ASSERT_FALSE(db.open().has_value());
        ASSERT_TRUE(db.insertBatch({textItem("closed 0", 1), textItem("closed 1", 2)}));
    }
    ASSERT_TRUE(runUntilKilled([&file] {
        // Never closed: the kill ends the run with the changes in the log.
        auto* db = new SQLiteHistoryDatabase(file);
        return !db->open() && db->insert(textItem("logged 0", 3)) &&
               db->insert(textItem("logged 1", 4));
    }));
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

// The marks a case puts beside the history, given what stands at its path.
using MarkMaker = void (*)(const fs::path& history, const historyFile::PathStamp& atPath);

struct MarkCase {
    const char* name;
    MarkMaker make;
    bool setAside;
};

void PrintTo(const MarkCase& c, std::ostream* out) {
    *out << c.name;
}

void markOf(const fs::path& history, const historyFile::PathStamp& stamp) {
    touch(LogMark{LogMark::State::waiting, stamp}.pathBeside(history));
}

const MarkCase markCases[] = {
    {"theFileAtThePath", [](const auto& h, const auto& at) { markOf(h, at); }, true},
    {"earlierVersionsEmptyMark",
     [](const auto& h, const auto&) { touch(h.string() + ".log-elsewhere"); }, false},
    {"anotherFile",
     [](const auto& h, const auto& at) {
         auto other = at;
         ++other.inode;
         markOf(h, other);
     },
     false},
    {"theFileChangedSince",
     [](const auto& h, const auto& at) {
         auto changed = at;
         changed.size += 4096;
         markOf(h, changed);
     },
     false},
    {"nothingAtThePath", [](const auto& h, const auto&) { markOf(h, {}); }, false},
    {"unreadable",
     [](const auto& h, const auto&) { touch(h.string() + ".log-elsewhere_waiting_12_x"); }, false},
    {"twoMarks",
     [](const auto& h, const auto& at) {
         markOf(h, at);
         markOf(h, {});
     },
     false},
};

// A run of the version before the record of which file a log is written for: its marks say it.
class LogLeftWithAMark : public ::testing::TestWithParam<MarkCase> {};

} // namespace

TEST_P(LogLeftWithAMark, IsSetAsideOnlyWhenThePathHoldsTheFileTheMarkNames) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    killedWithLoggedChanges(file);
    fs::remove(historyFile::logOwnerRecordPath(file));
    const std::string fileAtTheKill = fileBytes(file);
    GetParam().make(file, historyFile::stampOf(file));

    // What the opening decides of the log is in the default log: a notice or an error.
    std::vector<std::pair<LogLevel, std::string>> lines;
    const auto previous = Log::setSink([&lines](LogLevel level, auto, auto message) {
        lines.emplace_back(level, std::string(message));
    });
    SQLiteHistoryDatabase db(file);
    const auto opened = db.open();
    Log::setSink(previous);
    ASSERT_FALSE(opened.has_value());
    const std::string decision = GetParam().setAside ? "set aside" : "the log is kept";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&decision](const auto& line) {
                                return line.first >= LogLevel::notice &&
                                       line.second.find(decision) != std::string::npos;
                            }))
        << "no notice says: " << decision;

    EXPECT_EQ(db.fetchAll().size(), GetParam().setAside ? 2u : 4u);
    EXPECT_FALSE(db.recovery().has_value());
    EXPECT_THAT(marksBeside(file), IsEmpty());
    if (!GetParam().setAside) {
        EXPECT_THAT(db.setAsideLogs(), IsEmpty());
        return;
    }
    ASSERT_THAT(db.setAsideLogs(), SizeIs(1));
    EXPECT_EQ(rowsWithLogOfBytes(dir / "scratch", fileAtTheKill, db.setAsideLogs().front()), 4);
}

INSTANTIATE_TEST_SUITE_P(Marks, LogLeftWithAMark, ::testing::ValuesIn(markCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// What happens at the history's path between a kill and the next start, given where the file
// the run had open may be moved to and another history that may take its place.
using PathChange = void (*)(const fs::path& history, const fs::path& movedTo,
                            const fs::path& otherHistory);

struct OwnerCase {
    const char* name;
    PathChange change;
    bool setAside;
    // Rows of the history the opening reads at the path (the file there as it stands).
    std::size_t rowsAtThePath;
    // The file at the path is another program's: set aside whole, a new history started.
    bool foreign = false;
};

void PrintTo(const OwnerCase& c, std::ostream* out) {
    *out << c.name;
}

void renamedOnto(const fs::path& history, const fs::path& movedTo, const fs::path& other) {
    fs::rename(history, movedTo);
    fs::rename(other, history);
}

const OwnerCase ownerCases[] = {
    {"itsOwnFile", [](const auto&, const auto&, const auto&) {}, false, 4},
    {"itsOwnFileMovedAndPutBack",
     [](const auto& h, const auto& moved, const auto&) {
         fs::rename(h, moved);
         fs::rename(moved, h);
     },
     false, 4},
    {"anotherHistoryRenamedOnto", renamedOnto, true, 3},
    {"anotherHistoryRenamedOntoAndTouched",
     [](const auto& h, const auto& moved, const auto& other) {
         renamedOnto(h, moved, other);
         fs::last_write_time(h, fs::last_write_time(h) + std::chrono::seconds(7));
     },
     true, 3},
    {"anotherHistoryCopiedOverIt",
     [](const auto& h, const auto&, const auto& other) {
         // Rewritten in place: the same inode, another file's bytes.
         putBytes(h, fileBytes(other));
     },
     true, 3},
    {"removed", [](const auto& h, const auto& moved, const auto&) { fs::rename(h, moved); }, true,
     0},
    {"emptiedInPlace", [](const auto& h, const auto&, const auto&) { putBytes(h, ""); }, true, 0},
    {"anotherProgramsFileCopiedOverIt",
     [](const auto& h, const auto&, const auto&) {
         putBytes(h, notesFileBytes(h.parent_path() / "notes"));
     },
     true, 0, true},
    {"anotherProgramsFileRenamedOnto",
     [](const auto& h, const auto& moved, const auto&) {
         const auto notes = h.parent_path() / "notes.sqlite3";
         putBytes(notes, notesFileBytes(h.parent_path() / "notes"));
         renamedOnto(h, moved, notes);
     },
     true, 0, true},
};

class LogBesideAFile : public ::testing::TestWithParam<OwnerCase> {};

} // namespace

TEST_P(LogBesideAFile, MeetsOnlyTheFileItWasWrittenForAndIsOtherwiseSetAsideWhole) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    killedWithLoggedChanges(file);
    const std::string fileAtTheKill = fileBytes(file);
    const auto other = dir / "other.sqlite3";
    {
        SQLiteHistoryDatabase made(other);
        ASSERT_FALSE(made.open().has_value());
        ASSERT_TRUE(made.insertBatch(
            {textItem("other 0", 10), textItem("other 1", 11), textItem("other 2", 12)}));
    }
    GetParam().change(file, dir / "moved away.sqlite3", other);

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());

    EXPECT_EQ(db.fetchAll().size(), GetParam().rowsAtThePath);
    if (GetParam().foreign) {
        // Set aside as it was, with no log beside it: read alone, it holds its 300 notes.
        ASSERT_TRUE(db.recovery() && db.recovery()->setAsidePath);
        const auto aside = *db.recovery()->setAsidePath;
        EXPECT_TRUE(fileBytes(aside) == notesFileBytes(dir / "notes again"));
        EXPECT_FALSE(fs::exists(aside.string() + "-wal"));
    } else {
        EXPECT_FALSE(db.recovery().has_value());
    }
    if (!GetParam().setAside) {
        EXPECT_THAT(db.setAsideLogs(), IsEmpty());
        return;
    }
    // Every change the run committed is in the log set aside, read with the file it was for.
    ASSERT_THAT(db.setAsideLogs(), SizeIs(1));
    const auto log = db.setAsideLogs().front();
    EXPECT_EQ(rowsWithLogOfBytes(dir / "scratch", fileAtTheKill, log), 4);
    EXPECT_TRUE(historyFile::isSetAsideName(log.filename().string()));
    EXPECT_FALSE(fs::exists(fs::path(log).replace_extension("")));
    if (fs::exists(dir / "moved away.sqlite3"))
        EXPECT_TRUE(fileBytes(dir / "moved away.sqlite3") == fileAtTheKill);
}

INSTANTIATE_TEST_SUITE_P(Routes, LogBesideAFile, ::testing::ValuesIn(ownerCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The record of what the log is written for, damaged by something else (it is only ever replaced
// whole): what it says is not known, so the log meets no file on its word.
struct CutCase {
    const char* name;
    std::string (*cut)(const std::string& record);
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.name;
}

const CutCase cutCases[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"headerOnly", [](const std::string& r) { return r.substr(0, r.find('\n') + 1); }},
    {"cutInHalf", [](const std::string& r) { return r.substr(0, r.size() / 2); }},
    {"cutBeforeItsEnd", [](const std::string& r) { return r.substr(0, r.size() - 3); }},
    {"garbage", [](const std::string& r) { return std::string(r.size(), '\x7f'); }},
};

// Whether the file at the path is the history the log was written for, or another history.
class LogWithADamagedRecord
    : public ::testing::TestWithParam<std::tuple<CutCase, bool /* another history */>> {};

} // namespace

TEST_P(LogWithADamagedRecord, KeepsEveryCopyOrSetsTheLogAsideAndTellsIt) {
    const auto& [cut, another] = GetParam();
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    killedWithLoggedChanges(file);
    const std::string fileAtTheKill = fileBytes(file);
    const auto record = historyFile::logOwnerRecordPath(file);
    putBytes(record, cut.cut(fileBytes(record)));
    if (another) {
        const auto other = dir / "other.sqlite3";
        {
            SQLiteHistoryDatabase made(other);
            ASSERT_FALSE(made.open().has_value());
            ASSERT_TRUE(made.insertBatch(
                {textItem("other 0", 10), textItem("other 1", 11), textItem("other 2", 12)}));
        }
        renamedOnto(file, dir / "moved away.sqlite3", other);
    }

    SQLiteHistoryDatabase db(file);
    ASSERT_FALSE(db.open().has_value());
    const auto rows = db.fetchAll().size();
    if (!another && rows == 4u) {
        EXPECT_THAT(db.setAsideLogs(), IsEmpty()); // kept: every copy is there
        return;
    }
    // Otherwise read as it stands, the log set aside whole: read with the file it was written
    // for, it holds every copy.
    EXPECT_EQ(rows, another ? 3u : 2u);
    ASSERT_THAT(db.setAsideLogs(), SizeIs(1));
    EXPECT_EQ(rowsWithLogOfBytes(dir / "scratch", fileAtTheKill, db.setAsideLogs().front()), 4);
}

INSTANTIATE_TEST_SUITE_P(Records, LogWithADamagedRecord,
                         ::testing::Combine(::testing::ValuesIn(cutCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_anotherHistory" : "_itsOwnFile");
                         });

namespace {

// SQLite's own open(2), through which another history is renamed onto the path the moment the
// opening's connection opens it: after every look at the path, before the file is read.
const char* renameOntoAtOpen = nullptr;
fs::path renameFrom;
fs::path renameAway;
using OpenCall = int (*)(const char*, int, int);
OpenCall openBefore = nullptr;

int openAfterARename(const char* path, int flags, int mode) {
    if (renameOntoAtOpen && (flags & O_RDWR) && std::string_view(path) == renameOntoAtOpen) {
        renameOntoAtOpen = nullptr;
        fs::rename(path, renameAway);
        fs::rename(renameFrom, path);
    }
    return openBefore(path, flags, mode);
}

} // namespace

TEST(AnotherFileAtThePathAsItIsOpened, IsNeverReadWithTheLogWhichIsSetAsideWhole) {
    TempDir dir;
    const auto file = dir / "history.sqlite3";
    killedWithLoggedChanges(file);
    const std::string fileAtTheKill = fileBytes(file);
    renameFrom = dir / "other.sqlite3";
    renameAway = dir / "moved away.sqlite3";
    {
        SQLiteHistoryDatabase made(renameFrom);
        ASSERT_FALSE(made.open().has_value());
        ASSERT_TRUE(made.insertBatch(
            {textItem("other 0", 10), textItem("other 1", 11), textItem("other 2", 12)}));
    }

    sqlite3_vfs* unixVfs = sqlite3_vfs_find("unix");
    ASSERT_NE(unixVfs, nullptr);
    openBefore = reinterpret_cast<OpenCall>(unixVfs->xGetSystemCall(unixVfs, "open"));
    unixVfs->xSetSystemCall(unixVfs, "open",
                            reinterpret_cast<sqlite3_syscall_ptr>(openAfterARename));
    const std::string path = file.string();
    renameOntoAtOpen = path.c_str();
    SQLiteHistoryDatabase db(file);
    const auto opened = db.open();
    unixVfs->xSetSystemCall(unixVfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(openBefore));
    ASSERT_EQ(renameOntoAtOpen, nullptr) << "the connection never opened the path";
    ASSERT_FALSE(opened.has_value());

    // The other history as it is; the log set aside whole, every copy in it.
    EXPECT_EQ(db.fetchAll().size(), 3u);
    EXPECT_FALSE(db.recovery().has_value());
    ASSERT_THAT(db.setAsideLogs(), SizeIs(1));
    EXPECT_EQ(rowsWithLogOfBytes(dir / "scratch", fileAtTheKill, db.setAsideLogs().front()), 4);
    EXPECT_TRUE(fileBytes(renameAway) == fileAtTheKill);
}
