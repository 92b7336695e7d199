// Copying the log into the history file from a connection apart, while a long run of writes
// goes on in the background.
#include "core/storage/SQLiteHistoryDatabase.h"

#include <sqlite3.h>

namespace tandle {

namespace {

// Called by SQLite after each commit with the frames in the log: they are only noted. Set, it
// takes the place of the automatic checkpoint, which would copy them inside that commit.
int noteLogFrames(void* frames, sqlite3*, const char*, int count) {
    static_cast<std::atomic<int>*>(frames)->store(count);
    return SQLITE_OK;
}

} // namespace

void SQLiteHistoryDatabase::applyCheckpointMode() {
    if (!db_ || readOnly_)
        return;
    if (checkpointsApart_)
        sqlite3_wal_hook(db_, noteLogFrames, &logFrames_);
    else
        sqlite3_wal_autocheckpoint(db_, autoCheckpointFrames);
}

void SQLiteHistoryDatabase::setCheckpointsApart(bool apart) {
    std::lock_guard lock(queue_);
    if (checkpointsApart_ == apart)
        return;
    checkpointsApart_ = apart;
    applyCheckpointMode();
}

bool SQLiteHistoryDatabase::checkpointApart() {
    if (logFrames_.load() < autoCheckpointFrames)
        return false;
    std::lock_guard lock(checkpointing_);
    sqlite3* apart = nullptr;
    int logged = 0;
    int copied = 0;
    // The log is only looked at once the file has been read. Passive: it takes no lock a reader
    // or writer of the program's connection waits for.
    const bool done =
        sqlite3_open_v2(fileURL_.c_str(), &apart, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(apart, "PRAGMA schema_version;", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_wal_checkpoint_v2(apart, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) ==
            SQLITE_OK &&
        logged >= 0;
    sqlite3_close_v2(apart);
    // Once all is copied, the next write starts the log afresh; else it is tried again later.
    if (done && copied == logged)
        logFrames_.store(0);
    return done;
}

} // namespace tandle
