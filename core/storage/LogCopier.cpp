#include "core/storage/LogCopier.h"

#include "core/storage/SessionRecord.h"

#include <sqlite3.h>

#include <algorithm>

namespace tandle {

LogCopier::LogCopier(std::filesystem::path file)
    : file_(file), opened_(historyFile::fileNumber(file)), connection_(std::move(file)) {}

void LogCopier::noteCommit(int frames) {
    const std::uint64_t commits = (noted_.load() >> 32) + 1;
    noted_.store((commits << 32) | (static_cast<std::uint64_t>(std::max(frames, 0)) & framesMask));
}

void LogCopier::copiedOnWriter() {
    noted_.store(noted_.load() & ~framesMask);
}

bool LogCopier::begin() {
    if (connection_.cancelled() || running_.exchange(true))
        return false;
    atBegin_ = noted_.load();
    return true;
}

void LogCopier::run() {
    // Until this copy takes every frame: one that cannot even begin is tried again later.
    bool whole = false;
    if (sqlite3* db = connection_.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX)) {
        // Its own close copies nothing and removes no log: a file put at the path meanwhile
        // would otherwise take the writer's log and the log be gone.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        int logged = 0;
        int copied = 0;
        // A connection finds the log at its first read: a checkpoint before it copies nothing.
        // Opened before the path named another file, or it would not name this one now.
        if (sqlite3_exec(db, "PRAGMA schema_version;", nullptr, nullptr, nullptr) == SQLITE_OK &&
            opened_ && historyFile::fileNumber(file_) == opened_) {
            const int result =
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
            whole = result == SQLITE_OK && logged >= 0 && copied == logged;
            if (whole) {
                // Cleared only if the writer has not committed since the copy began.
                std::uint64_t seen = atBegin_;
                noted_.compare_exchange_strong(seen, seen & ~framesMask);
            }
        }
        connection_.close();
    }
    heldBack_.store(!whole);
    running_.store(false);
}

} // namespace tandle
