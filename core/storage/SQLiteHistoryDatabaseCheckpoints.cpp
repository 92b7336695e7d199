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

// While the index build copies the log at its own commits: the program's commits leave it, unless
// the build has not kept up and the log has grown far past the usual size.
int checkpointWhenOutgrown(void* frames, sqlite3* db, const char* name, int count) {
    if (count >= *static_cast<const int*>(frames))
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

} // namespace

void SQLiteHistoryDatabase::applyCheckpointMode() {
    if (!db_ || readOnly_)
        return;
    static constexpr int outgrownFrames = 10 * autoCheckpointFrames;
    if (checkpointsApart_)
        sqlite3_wal_hook(db_, noteLogFrames, &logFrames_);
    // While the index is built apart, its connection copies the log at its own commits: a copy
    // of the program's does not do it while the user waits.
    else if (build_)
        sqlite3_wal_hook(db_, checkpointWhenOutgrown, const_cast<int*>(&outgrownFrames));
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
