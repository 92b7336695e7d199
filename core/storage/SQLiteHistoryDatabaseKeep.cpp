// Keeping the history open when another file is put at its path (or it is removed): the history
// open is copied whole and the copy put at the path, the other file set aside. Until then, the
// log beside the path is the history open's, not the file's at the path: a mark beside it says
// what the path held, so that an opening after a kill drops that log only while the path still
// holds that file, and puts a whole copy in place.
#include "core/storage/SQLiteHistoryDatabase.h"

#include "core/storage/HistoryFileCheck.h"
#include "core/storage/LogMark.h"
#include "core/support/Log.h"

#include <sqlite3.h>

#include <sys/statvfs.h>

#include <system_error>
#include <utility>

namespace tandle {

namespace {

namespace fs = std::filesystem;
using historyFile::KeepStep;
using historyFile::LogMark;

constexpr const char* keepLogCategory = "Store";

void removeKeptCopy(const fs::path& copy) {
    std::error_code error;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(copy.string() + suffix, error);
}

// Removes the log beside `file` (and one an end while waiting moved off the path); whether it
// held any frame.
bool removeLogBeside(const fs::path& file) {
    bool frames = false;
    std::error_code error;
    for (const char* log : {"-wal", ".lost-wal"}) {
        const fs::path path = file.string() + log;
        const auto size = fs::file_size(path, error);
        frames = frames || (!error && size > 0);
        fs::remove(path, error);
    }
    for (const char* index : {"-shm", ".lost-shm"})
        fs::remove(file.string() + index, error);
    return frames;
}

} // namespace

bool SQLiteHistoryDatabase::fileReplaced() const {
    std::lock_guard lock(queue_);
    return fileReplacedLocked();
}

bool SQLiteHistoryDatabase::fileReplacedLocked() const {
    return db_ && !reader_ && readOnly_ == ReadOnly::no && openedFile_ &&
           historyFile::fileNumber(fileURL_) != openedFile_;
}

bool SQLiteHistoryDatabase::logDropped() const {
    std::lock_guard lock(queue_);
    return logDropped_;
}

PinnedFile SQLiteHistoryDatabase::openedFile() const {
    std::lock_guard lock(queue_);
    return PinnedFile(fileURL_, openedFile_);
}

std::optional<HistoryRecovery> SQLiteHistoryDatabase::keepReplacedFileLocked() {
    if (!fileReplacedLocked()) {
        // Put back at its path while it waited: the log there is the path's file's again.
        keepWaiting_ = false;
        removeLogMark();
        return std::nullopt;
    }
    std::error_code error;
    if (!keepWaiting_) {
        if (fs::exists(fs::symlink_status(fileURL_, error)))
            Log::error(keepLogCategory, "Another file was put at the history's path while it was "
                                        "open: " +
                                            fileURL_.string() + "; the history open is kept");
        else
            Log::error(keepLogCategory, "The history file was removed while it was open: " +
                                            fileURL_.string() + "; the history open is put back");
    }
    // Marked before anything else: from here, a kill leaves our log beside what the path holds.
    // A later look refreshes what the mark says the path holds.
    if (!markLogElsewhere(LogMark::State::waiting) && !keepWaiting_)
        Log::error(keepLogCategory, "Cannot mark the log beside the history as another file's");
    const fs::path copy = historyFile::keptCopyPath(fileURL_);
    removeKeptCopy(copy);
    // Read through the connection that wrote it: the file and its log as one state.
    std::int64_t rows = 0;
    if (auto count = prepare("SELECT count(*) FROM items;"); count && count.step() == SQLITE_ROW)
        rows = count.int64Value(0);
    bool copied = false;
    bool noRoom = !roomForCopyLocked();
    if (!noRoom) {
        sqlite3* target = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK) {
            if (sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, "main")) {
                const int stepped = sqlite3_backup_step(backup, -1);
                const int finished = sqlite3_backup_finish(backup);
                copied = finished == SQLITE_OK && stepped == SQLITE_DONE;
                noRoom = (stepped & 0xff) == SQLITE_FULL || (finished & 0xff) == SQLITE_FULL;
            }
        }
        sqlite3_close_v2(target);
    }
    if (!copied) {
        // Closed, the connection would lose the history open; the path's file is not ours to
        // touch. Both stay as they are until the copy can be made.
        removeKeptCopy(copy);
        if (!keepWaiting_ || keepNoRoom_ != noRoom)
            Log::error(keepLogCategory, std::string("Cannot copy the history open to keep it (") +
                                            (noRoom ? "no room on the disk" : "the copy failed") +
                                            "); it stays open and is kept once it can be copied");
        keepWaiting_ = true;
        keepNoRoom_ = noRoom;
        return std::nullopt;
    }
    keepWaiting_ = false;
    // The copy is whole: an opening after a kill from here on puts it in place.
    if (!markLogElsewhere(LogMark::State::kept))
        Log::error(keepLogCategory, "Cannot mark the copy of the history open as whole");
    historyFile::passKeepStep(KeepStep::marked);
    closeLocked();
    historyFile::passKeepStep(KeepStep::closed);
    // The log and its index beside the path were the file open's, folded into the copy: read
    // with another file they would mix the two.
    for (const char* suffix : {"-wal", "-shm"})
        fs::remove(fileURL_.string() + suffix, error);
    historyFile::passKeepStep(KeepStep::logRemoved);
    bool inPlace = false;
    auto recovery = putKeptCopyInPlace(rows, &inPlace);
    // Last: until the copy is at the path, a kill leaves the mark for the next opening.
    if (inPlace)
        removeLogMark();
    return recovery;
}

std::optional<HistoryRecovery> SQLiteHistoryDatabase::putKeptCopyInPlace(std::int64_t rows,
                                                                         bool* inPlace) {
    *inPlace = false;
    const fs::path copy = historyFile::keptCopyPath(fileURL_);
    HistoryRecovery recovery{HistoryFileProblem::replaced, std::nullopt, rows};
    const auto verdict = historyFile::examine(fileURL_, applicationID);
    const bool present = verdict != historyFile::Verdict::fresh;
    if (verdict == historyFile::Verdict::ours || verdict == historyFile::Verdict::adoptable) {
        if (IntegrityCheck(fileURL_).run() == IntegrityResult::damaged)
            recovery.problem = HistoryFileProblem::damaged;
    } else if (present && verdict != historyFile::Verdict::undecided) {
        recovery.problem = historyFile::problemOf(verdict);
    }
    if (present) {
        recovery.setAsidePath =
            historyFile::setAside(fileURL_, recovery.problem == HistoryFileProblem::replaced
                                                ? historyFile::SetAsideReason::replacement
                                                : historyFile::SetAsideReason::unusable);
        if (!recovery.setAsidePath) {
            // The other file stays where it is; ours is left beside it for the user.
            Log::error(keepLogCategory, "Cannot move the file put at the history's path aside; the "
                                        "history open is kept in " +
                                            copy.string());
            return std::nullopt;
        }
        historyFile::passKeepStep(KeepStep::otherSetAside);
    }
    std::error_code error;
    fs::rename(copy, fileURL_, error);
    if (error) {
        Log::error(keepLogCategory,
                   "Cannot put the history open back at its path; it is kept in " + copy.string());
        return std::nullopt;
    }
    *inPlace = true;
    historyFile::passKeepStep(KeepStep::inPlace);
    if (!present)
        return std::nullopt; // removed, not replaced: put back, nothing else to tell
    Log::error(keepLogCategory, "The file put at the history's path was moved to " +
                                    recovery.setAsidePath->string());
    return recovery;
}

bool SQLiteHistoryDatabase::markLogElsewhere(historyFile::LogMark::State state) {
    const LogMark mark{state, historyFile::stampOf(fileURL_)};
    auto placed = historyFile::placeLogMark(fileURL_, mark, logMark_);
    if (!placed)
        return false;
    logMark_ = std::move(placed);
    return true;
}

void SQLiteHistoryDatabase::removeLogMark() {
    if (!logMark_)
        return;
    std::error_code error;
    fs::remove(*logMark_, error);
    logMark_.reset();
}

void SQLiteHistoryDatabase::settleLogMarksLocked() {
    // This session's mark, if a keep left one, is found with the others.
    logMark_.reset();
    const auto found = historyFile::findLogMarks(fileURL_);
    if (found.empty())
        return;
    const auto removeMarks = [&found] {
        std::error_code error;
        for (const auto& each : found)
            fs::remove(each.path, error);
    };
    const std::optional<LogMark> mark = found.size() == 1 ? found.front().mark : std::nullopt;
    if (!mark) {
        // An earlier version's mark (or several) says nothing of which file the log is not for.
        Log::error(keepLogCategory, "A mark beside the history file says its log may be another "
                                    "file's, but not which file's; the log is kept");
        removeMarks();
        return;
    }
    const fs::path copy = historyFile::keptCopyPath(fileURL_);
    std::error_code error;
    const bool copyWaits = mark->state == LogMark::State::kept && fs::exists(copy, error);
    const auto now = historyFile::stampOf(fileURL_);
    // The path holds what it held when the history open was found replaced (or, with its whole
    // copy waiting, nothing: the kill came once the other file was set aside).
    if (now != mark->atPath && !(copyWaits && !now.present)) {
        // Put back at its path (restored, moved back) or replaced again: not known to be
        // another file's, the log is the file's.
        Log::info(keepLogCategory, "The file at the history's path is no longer the one a run "
                                   "that ended left its log beside; the log is taken as this "
                                   "file's and kept");
        if (copyWaits)
            Log::error(keepLogCategory,
                       "A copy of the history that run kept is left in " + copy.string());
        removeMarks();
        return;
    }
    // That run's log: with the file at the path, that file's pages would take its frames.
    const bool frames = removeLogBeside(fileURL_);
    if (copyWaits) {
        bool inPlace = false;
        auto recovery = putKeptCopyInPlace(0, &inPlace);
        if (!inPlace)
            return; // the mark stays: the next opening tries again
        Log::error(keepLogCategory, "A run ended while it put its history back at its path; the "
                                    "history it kept is there now");
        if (recovery)
            recovery_ = std::move(recovery);
        removeMarks();
        return;
    }
    // A copy cut short by the end of the run.
    removeKeptCopy(copy);
    logDropped_ = frames;
    Log::error(keepLogCategory, "The log beside the history file belonged to a history that was "
                                "replaced and could not be kept; it was removed");
    removeMarks();
}

bool SQLiteHistoryDatabase::roomForCopyLocked() {
    std::int64_t pages = 0;
    std::int64_t pageSize = 0;
    if (auto count = prepare("PRAGMA page_count;"); count && count.step() == SQLITE_ROW)
        pages = count.int64Value(0);
    if (auto size = prepare("PRAGMA page_size;"); size && size.step() == SQLITE_ROW)
        pageSize = size.int64Value(0);
    struct statvfs disk {};
    if (::statvfs(fileURL_.parent_path().c_str(), &disk) != 0)
        return true; // unknown: the copy itself tells
    const auto free =
        static_cast<std::int64_t>(disk.f_bavail) * static_cast<std::int64_t>(disk.f_frsize);
    return free >= pages * pageSize;
}

void SQLiteHistoryDatabase::discardLogBesideOtherFileLocked() {
    Log::error(keepLogCategory, "The history open could not be kept before the end: this session's "
                                "changes are lost, and the file at its path is left as it is");
    std::error_code error;
    // Moved off the path first: the connection's end removes its log by name, and the other
    // file must never be read with it.
    std::vector<fs::path> moved;
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path from = fileURL_.string() + suffix;
        const fs::path to = fileURL_.string() + ".lost" + suffix;
        fs::rename(from, to, error);
        if (!error)
            moved.push_back(to);
    }
    closeLocked();
    for (const auto& path : moved)
        fs::remove(path, error);
    keepWaiting_ = false;
    // Last: a kill before it leaves the mark for the next opening, which drops the log.
    removeLogMark();
    // No clean close is recorded: the next opening checks the file at the path whole.
}

} // namespace tandle
