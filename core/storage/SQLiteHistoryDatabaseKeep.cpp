// Keeping the history open when another file is put at its path (or it is removed): the history
// open is copied whole and the copy put at the path, the other file set aside. Until then, the
// log beside the path is the history open's, not the file's at the path: a mark beside it says
// what the path held and whether the copy is whole, so that an opening after a kill puts a whole
// copy in place. Which file the log is written for is recorded apart (LogOwner.h): an opening
// sets a log aside whole when the path holds another file, and never deletes one that may hold
// the only copy of committed changes.
#include "core/storage/SQLiteHistoryDatabase.h"

#include "core/storage/FileLook.h"
#include "core/storage/HistoryFileCheck.h"
#include "core/storage/LogMark.h"
#include "core/storage/LogOwner.h"
#include "core/support/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace tandle {

namespace {

namespace fs = std::filesystem;
using historyFile::KeepStep;
using historyFile::LogMark;

constexpr const char* keepLogCategory = "Store";
// The largest log folded at an opening to put a new id in the file.
constexpr std::uintmax_t idFoldLimitBytes = 4 * 1024 * 1024;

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

std::vector<fs::path> SQLiteHistoryDatabase::setAsideLogs() const {
    std::lock_guard lock(queue_);
    return setAsideLogs_;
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
                // In pieces, so that a kill can come with the copy half written.
                constexpr int copyStepPages = 4096;
                int stepped = sqlite3_backup_step(backup, copyStepPages);
                historyFile::passKeepStep(KeepStep::copying);
                while (stepped == SQLITE_OK)
                    stepped = sqlite3_backup_step(backup, copyStepPages);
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

bool SQLiteHistoryDatabase::settleLogLocked() {
    // This session's mark, if a keep left one, is found with the others.
    logMark_.reset();
    judged_.reset();
    for (auto& untold : historyFile::takeUntoldLogs(fileURL_))
        setAsideLogs_.push_back(std::move(untold));
    const auto found = historyFile::findLogMarks(fileURL_);
    const auto removeMarks = [&found] {
        std::error_code error;
        for (const auto& each : found)
            fs::remove(each.path, error);
    };
    const std::optional<LogMark> mark = found.size() == 1 ? found.front().mark : std::nullopt;
    const fs::path copy = historyFile::keptCopyPath(fileURL_);
    std::error_code error;
    const bool copyWaits = mark && mark->state == LogMark::State::kept && fs::exists(copy, error);
    // Whether the log beside the path was written for the file there: the file as one look saw
    // it, its id read alone while the path still named it.
    bool logIsTheFiles = true;
    bool markedOurs = false;
    historyFile::FileLook look;
    std::optional<historyFile::FileState> state;
    for (int tries = 0; tries < 3; ++tries) {
        look = historyFile::lookAt(fileURL_);
        state = look.present ? historyFile::readFileStateAlone(fileURL_) : std::nullopt;
        if (historyFile::lookAt(fileURL_) == look)
            break;
    }
    const auto header = historyFile::logHeaderOf(fileURL_);
    const auto owner = historyFile::readLogOwner(fileURL_);
    using OwnerKind = historyFile::FoundLogOwner::Kind;
    if (owner.kind == OwnerKind::current) {
        // Without a log, only what the file is: a kept copy waits for another file at the path.
        const auto& recorded = owner.owner;
        logIsTheFiles =
            look.present &&
            (header ? historyFile::logContinues(recorded, *header, state)
                    : !state || recorded.fileId.empty() || state->id == recorded.fileId);
        markedOurs = !recorded.fileId.empty();
    } else if (owner.kind == OwnerKind::legacy) {
        logIsTheFiles = owner.legacyPairs;
        markedOurs = !owner.owner.fileId.empty();
    } else if (owner.kind == OwnerKind::unreadable && header) {
        // Cut short or garbled by something else: what the log is for is unknown, and the file
        // at the path is not trusted with it.
        logIsTheFiles = false;
        Log::error(keepLogCategory, "The record of what the history's log is written for cannot "
                                    "be read");
    } else if (mark) {
        // A run of the version before the record: the path still holds what its mark names (or,
        // with its whole copy waiting, nothing).
        const auto now = historyFile::stampOf(fileURL_);
        logIsTheFiles = now != mark->atPath && !(copyWaits && !now.present);
    } else if (!found.empty()) {
        // An earlier version's mark says nothing of which file the log is not for.
        Log::notice(keepLogCategory, "A mark beside the history file says its log may be another "
                                     "file's, but not which file's; the log is kept");
    }
    const bool frames = historyFile::logHoldsFrames(fileURL_);
    // Whatever the record says, an empty file or another kind of file is not what our log was
    // written for; SQLite would drop it or read that file through it.
    if (logIsTheFiles && frames &&
        historyFile::cannotOwnOurLog(fileURL_, applicationID, markedOurs))
        logIsTheFiles = false;
    if (copyWaits && !logIsTheFiles) {
        // The whole copy holds every change the log does: the log goes, the copy takes the path.
        removeLogBeside(fileURL_);
        bool inPlace = false;
        auto recovery = putKeptCopyInPlace(0, &inPlace);
        if (!inPlace)
            return true; // the mark stays: the next opening tries again
        Log::error(keepLogCategory, "A run ended while it put its history back at its path; the "
                                    "history it kept is there now");
        if (recovery)
            recovery_ = std::move(recovery);
        removeMarks();
        return true;
    }
    if (copyWaits)
        Log::error(keepLogCategory,
                   "A copy of the history a run that ended kept is left in " + copy.string());
    else if (!found.empty())
        removeKeptCopy(copy); // a copy cut short by the end of the run: the log holds it all
    if (!logIsTheFiles && frames) {
        const auto setAside = historyFile::setLogAside(fileURL_);
        if (!setAside) {
            Log::error(keepLogCategory, "The log beside the history file was written for another "
                                        "file and cannot be moved aside: " +
                                            fileURL_.string() + "-wal");
            return false;
        }
        Log::error(keepLogCategory, "The log beside the history file was written for another file "
                                    "than the one at its path; it was set aside with the changes "
                                    "it holds: " +
                                        setAside->string());
        setAsideLogs_.push_back(*setAside);
    } else if (!logIsTheFiles) {
        // Empty: it holds nothing, and its index describes another file's log.
        removeLogBeside(fileURL_);
    } else if (!found.empty() && frames) {
        Log::notice(keepLogCategory, "A run that ended left a mark beside the history, but its log "
                                     "was written for the file at the path; the log is kept");
    }
    // The log kept beside it is this file's: the one the connection must open.
    if (logIsTheFiles && frames)
        judged_ = look;
    removeMarks();
    return true;
}

void SQLiteHistoryDatabase::claimLogLocked() {
    std::error_code error;
    if (!fs::exists(fileURL_, error)) {
        // Made here, so that the record names it before SQLite writes its first page.
        const int fd = ::open(fileURL_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    if (!judged_)
        judged_ = historyFile::lookAt(fileURL_);
    if (!judged_->present) {
        judged_.reset();
        return;
    }
    // The log kept goes on from the file as it is now (it never goes back); one begun anew too.
    const auto state = historyFile::readFileStateAlone(fileURL_).value_or(historyFile::FileState{});
    historyFile::LogOwner owner;
    owner.fileId = state.id;
    owner.log = historyFile::logHeaderOf(fileURL_);
    owner.continues = state.folds;
    owner.next = owner.continues;
    recordLogOwnerLocked(owner);
}

void SQLiteHistoryDatabase::recordLogOwnerLocked(const historyFile::LogOwner& owner) {
    if (logOwner_ == owner)
        return;
    if (historyFile::recordLogOwner(fileURL_, owner)) {
        logOwner_ = owner;
        return;
    }
    logOwner_.reset();
    std::error_code error;
    // A record of another state would have this log set aside at the next opening; without a
    // record, the log is taken as the file's, as an earlier version took it.
    fs::remove(historyFile::logOwnerRecordPath(fileURL_), error);
    Log::error(keepLogCategory, "Cannot record which file the history's log is written for");
}

void SQLiteHistoryDatabase::followLogLocked() {
    if (!logOwner_ || fileReplacedLocked())
        return;
    const auto header = historyFile::logHeaderOf(fileURL_);
    if (!header || header == logOwner_->log)
        return;
    // Begun (over) by this commit: over the file alone as it is now, which the fold before it
    // left whole.
    const auto look = historyFile::lookAt(fileURL_);
    const auto state = historyFile::readFileStateAlone(fileURL_);
    if (!judged_ || !state || look.device != judged_->device || look.inode != judged_->inode)
        return;
    auto owner = *logOwner_;
    owner.log = header;
    owner.continues = std::max(owner.continues, state->folds);
    owner.next = std::max(owner.continues, owner.next);
    recordLogOwnerLocked(owner);
}

void SQLiteHistoryDatabase::prepareFoldLocked() {
    // A log the file holds whole already (a copy took every frame) leaves no new state.
    if (!db_ || readOnly_ != ReadOnly::no || reader_ || !logOwner_ || fileReplacedLocked() ||
        !logCopier_ || logCopier_->frames() == 0 || !historyFile::logHoldsFrames(fileURL_))
        return;
    const auto look = historyFile::lookAt(fileURL_);
    const auto state = historyFile::readFileStateAlone(fileURL_);
    if (!judged_ || !state || look.device != judged_->device || look.inode != judged_->inode)
        return;
    if (foldPreparedAt_ != state->folds) {
        if (!execChecked("UPDATE history_file SET folds = folds + 1;") || sqlite3_changes(db_) == 0)
            return;
        foldPreparedAt_ = state->folds;
    }
    auto owner = *logOwner_;
    owner.next = std::max(owner.next, state->folds + 1);
    recordLogOwnerLocked(owner);
}

void SQLiteHistoryDatabase::giveFileAnIdLocked() {
    // A history given its id before folds were counted counts them from here.
    const auto compiles = [this](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        const bool compiled = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK;
        sqlite3_finalize(statement);
        return compiled;
    };
    if (db_ && compiles("SELECT id FROM history_file;") &&
        !compiles("SELECT folds FROM history_file;"))
        exec("ALTER TABLE history_file ADD COLUMN folds INTEGER NOT NULL DEFAULT 0;");
    std::string id;
    if (auto read = prepare("SELECT id FROM history_file LIMIT 1;");
        read && read.step() == SQLITE_ROW)
        id = read.text(0).value_or("");
    if (id.empty()) {
        id = historyFile::newFileId();
        if (!(execChecked("BEGIN IMMEDIATE;") && execChecked(historyFile::fileIdTableSql) &&
              write("INSERT INTO history_file (id) VALUES (?);", {id}) && execChecked("COMMIT;"))) {
            exec("ROLLBACK;");
            return; // given at a later opening
        }
        // Folded now when nothing holds the log, so that the file alone holds the id to record;
        // a large log (a killed run's) is left to the idle fold, and the id to the next opening.
        std::error_code error;
        const auto logged = fs::file_size(fileURL_.string() + "-wal", error);
        if (!error && logged <= idFoldLimitBytes) {
            prepareFoldLocked();
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
    }
    if (!logOwner_ || !logOwner_->fileId.empty() || historyFile::fileIdAlone(fileURL_) != id)
        return;
    const auto look = historyFile::lookAt(fileURL_);
    if (!judged_ || look.device != judged_->device || look.inode != judged_->inode)
        return;
    auto owner = *logOwner_;
    owner.fileId = id;
    recordLogOwnerLocked(owner);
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

void SQLiteHistoryDatabase::setLogAsideAtEndLocked() {
    // Moved off the path before the connection ends: SQLite finds a log by name, and the file
    // at the path must never be read with ours. The connection keeps it open by its descriptor.
    const auto setAside = historyFile::setLogAside(fileURL_);
    if (setAside) {
        historyFile::leaveUntold(*setAside);
        Log::error(keepLogCategory, "The history open could not be kept before the end; the file "
                                    "at its path is left as it is, and the history's log, with "
                                    "this session's changes, is set aside in " +
                                        setAside->string());
    } else {
        // Left beside the path with the mark and the record: the next opening sets it aside.
        Log::error(keepLogCategory, "The history open could not be kept before the end, and its "
                                    "log cannot be moved; the next start sets it aside");
    }
    // The connection's end would delete the log by its name, which is the path's file's.
    int persist = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    closeLocked();
    keepWaiting_ = false;
    // Last: a kill before it leaves the mark for the next opening.
    if (setAside)
        removeLogMark();
    // No clean close is recorded: the next opening checks the file at the path whole.
}

} // namespace tandle
