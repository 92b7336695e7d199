#include "core/storage/LogCopier.h"

#include <sqlite3.h>

namespace tandle {

bool LogCopier::begin() {
    return !connection_.cancelled() && !running_.exchange(true);
}

void LogCopier::run() {
    if (sqlite3* db = connection_.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX)) {
        int logged = 0;
        int copied = 0;
        // A connection finds the log at its first read: a checkpoint before it copies nothing.
        if (sqlite3_exec(db, "PRAGMA schema_version;", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) ==
                SQLITE_OK &&
            logged >= 0 && copied == logged)
            frames_.store(0);
        connection_.close();
    }
    running_.store(false);
}

} // namespace tandle
