// The writer's upkeep between changes: rows listed for the search index taken in, and the log
// copied into the history file. A slice is one short transaction, so that a change made meanwhile
// waits for no more than that.
#include "core/storage/SQLiteHistoryDatabase.h"

#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "core/support/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

namespace tandle {

namespace {

// What one transaction of the upkeep indexes: small parts until it has run this long.
constexpr auto sliceTime = std::chrono::milliseconds(25);

// Called by SQLite after each of the writer's commits with the frames in the log: only noted.
// Set, it takes the place of the automatic checkpoint, which would copy them inside the commit
// of a change.
int noteLogFrames(void* database, sqlite3*, const char*, int count) {
    static_cast<SQLiteHistoryDatabase*>(database)->noteLogCommit(count);
    return SQLITE_OK;
}

} // namespace

void SQLiteHistoryDatabase::applyCheckpointMode() {
    if (!db_ || readOnly_ != ReadOnly::no || reader_)
        return;
    logCopier_ = std::make_shared<LogCopier>(fileURL_);
    // What the opening wrote (and a log an earlier run left) is folded at the first idle, short
    // or not: its sync of the file is then no part of a close soon after.
    folding_ = true;
    // Copied apart first even when nothing is committed: that log may hold frames not copied.
    logCopier_->noteCommit(1);
    sqlite3_wal_hook(db_, noteLogFrames, this);
}

void SQLiteHistoryDatabase::noteLogCommit(int frames) {
    // On the writer's thread, inside the commit's call: the queue is held.
    failureLogged_.clear();
    if (logCopier_)
        logCopier_->noteCommit(frames);
    followLogLocked();
}

void SQLiteHistoryDatabase::copyLogApart(std::function<void(std::function<void()>)> runApart) {
    std::lock_guard lock(queue_);
    runApart_ = std::move(runApart);
}

UpkeepSlice SQLiteHistoryDatabase::runUpkeepSlice() {
    std::lock_guard lock(queue_);
    UpkeepSlice slice;
    if (!db_ || readOnly_ != ReadOnly::no || reader_)
        return slice;
    if (searchIndexRemakeOwed_) {
        slice.failed = !remakeOwedSearchIndexLocked();
        slice.more = !slice.failed;
        return slice;
    }
    const bool indexed = searchIndexReady_ || searchIndexBuildOwed_;
    if (indexed) {
        auto first =
            searchIndex::ListedPart::measure(db_, searchIndex::upkeepPart, statements_.get());
        if (!first) {
            slice.failed = true;
            return slice;
        }
        // A long build commits slice after slice: once the log has grown past its usual size,
        // it is copied into the file beside the build, so that a commit starts it over instead
        // of letting it grow with the whole build.
        if (!first->empty() && logCopier_ && logCopier_->frames() >= autoCheckpointFrames)
            copyLogDuringBuild();
        if (!first->empty()) {
            if (!execChecked("BEGIN IMMEDIATE;")) {
                slice.failed = true;
                return slice;
            }
            const auto began = std::chrono::steady_clock::now();
            bool whole = false;
            bool failed = false;
            std::optional<searchIndex::ListedPart> part = std::move(first);
            while (true) {
                if (!part || !part->index(db_, &pieceWindow_, statements_.get())) {
                    failed = true;
                    break;
                }
                whole = part->whole;
                if (whole || std::chrono::steady_clock::now() - began >= sliceTime)
                    break;
                part = searchIndex::ListedPart::measure(db_, searchIndex::upkeepPart,
                                                        statements_.get());
            }
            if (failed || !execChecked("COMMIT;")) {
                exec("ROLLBACK;");
                slice.failed = true;
                return slice;
            }
            // What follows the indexing (the check after a build, the log) is a slice of its
            // own.
            slice.more = true;
            return slice;
        }
        // Nothing listed any more: a build owed (a new index, one made anew, many rows changed
        // at once) is over. Every change since the index was compared with the rows went
        // through the triggers, which listed it: it needs no comparing again.
        if (searchIndexBuildOwed_) {
            searchIndexBuildOwed_ = false;
            searchIndexReady_ = !searchIndexCheckOwed_;
            slice.indexSettled = searchIndexReady_;
        }
    }
    if (logCopier_ && logCopier_->frames() >= autoCheckpointFrames)
        copyLog();
    return slice;
}

void SQLiteHistoryDatabase::copyLogDuringBuild() {
    // The copy apart takes what the log held when it began, while the build goes on; the few
    // frames committed meanwhile are copied here once it has ended, so the next commit finds
    // the log copied whole and starts it over.
    if (!runApart_) {
        copyLog(false);
        return;
    }
    if (logCopier_->running())
        return;
    if (std::exchange(buildCopyBegun_, false)) {
        // The log is cut short as well, so a long build leaves no log of its whole size on disk.
        if (!emptyCopiedLog())
            copyLog(false);
        return;
    }
    buildCopyBegun_ = copyLog();
}

bool SQLiteHistoryDatabase::copyLog(bool apart) {
    // The log is the file open's; the path's file is another's (kept at the next opening).
    if (fileReplacedLocked())
        return false;
    prepareFoldLocked();
    if (apart && runApart_) {
        if (!logCopier_->begin())
            return false;
        runApart_([copier = logCopier_] { copier->run(); });
        return true;
    }
    int logged = 0;
    int copied = 0;
    // Passive: it waits for no reader, and copies what no reader still needs.
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) ==
            SQLITE_OK &&
        copied == logged)
        logCopier_->copiedOnWriter();
    return false;
}

SQLiteHistoryDatabase::LogFold SQLiteHistoryDatabase::foldLog(bool retry, FoldReach reach) {
    std::lock_guard lock(queue_);
    // A log beside another file's path is not folded: the close keeps the history open whole.
    if (!db_ || readOnly_ != ReadOnly::no || reader_ || !logCopier_ || !runApart_ ||
        fileReplacedLocked())
        return LogFold::done;
    if (logCopier_->running())
        return LogFold::copying;
    // Right after a burst a short log is left for the fold once the writer is idle (anyLog):
    // folding it after every small copy would sync the file at every copy. Once begun, a fold
    // goes on until the log is empty.
    if (!folding_) {
        std::error_code error;
        const auto onDisk = std::filesystem::file_size(fileURL_.string() + "-wal", error);
        if (logCopier_->frames() == 0 && (error || onDisk == 0))
            return LogFold::done;
        if (reach == FoldReach::longLog && logCopier_->frames() < foldFrames &&
            (error || onDisk <= foldBytes))
            return LogFold::shortLeft;
        folding_ = true;
    }
    if (logCopier_->frames() > 0) {
        // Copying again at once would copy nothing more while that reader reads on.
        if (logCopier_->heldBack() && !retry)
            return LogFold::heldBack;
        return copyLog() ? LogFold::copying : LogFold::done;
    }
    if (!emptyCopiedLog())
        return LogFold::heldBack;
    folding_ = false;
    return LogFold::done;
}

bool SQLiteHistoryDatabase::emptyCopiedLog() {
    std::error_code error;
    const auto size = std::filesystem::file_size(fileURL_.string() + "-wal", error);
    if (error || size == 0)
        return true;
    if (fileReplacedLocked())
        return false;
    // The frames left are few (a copy apart took the rest): copied here, then the log cut to
    // nothing. No lock is waited for: a reader reading on keeps the log as it is.
    prepareFoldLocked();
    lockWaitOff_ = true;
    int logged = 0;
    int copied = 0;
    const int result =
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &copied);
    lockWaitOff_ = false;
    if (result != SQLITE_OK)
        return false;
    logCopier_->copiedOnWriter();
    return true;
}

} // namespace tandle
