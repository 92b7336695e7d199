#include "core/storage/StoredCount.h"

#include "core/storage/Statement.h"

#include <sqlite3.h>

namespace tandle {

std::optional<std::int64_t> countStoredApart(const PinnedFile& file, const historySql::Query& query,
                                             const QueueMask* mask) {
    sqlite3* db = nullptr;
    if (openPinned(file, file.path.string(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) !=
            SQLITE_OK ||
        !queueMask::registerFunctions(db)) {
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    // A writer's lock is met only while a checkpoint finishes: wait for it a little.
    sqlite3_busy_timeout(db, 1000);
    std::optional<std::int64_t> counted;
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db, query.sql.c_str(), -1, &prepared, nullptr) == SQLITE_OK) {
        // Binds and reads; it only rewinds the statement when it goes, as a cached one.
        {
            Statement statement(prepared);
            statement.bindAll(query.bindings);
            if (query.maskPosition > 0)
                statement.bindPointer(query.maskPosition, const_cast<QueueMask*>(mask),
                                      queueMask::pointerType);
            if (statement.step() == SQLITE_ROW)
                counted = statement.int64Value(0);
        }
        sqlite3_finalize(prepared);
    }
    sqlite3_close_v2(db);
    return counted;
}

} // namespace tandle
