#include "core/storage/SearchIndexBuild.h"

#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

namespace tandle {

namespace {

bool run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One part in a transaction of its own: how many rows it indexed, or nothing on a failure.
std::optional<std::int64_t> indexPart(sqlite3* db, std::int64_t rows) {
    if (!run(db, "BEGIN IMMEDIATE;"))
        return std::nullopt;
    const auto done = searchIndex::indexListedRows(db, rows);
    if (done && run(db, "COMMIT;"))
        return done;
    run(db, "ROLLBACK;");
    return std::nullopt;
}

} // namespace

bool SearchIndexBuild::run() {
    sqlite3* db = connection_.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX);
    if (!db)
        return false;
    // The program's own writes come between two parts; one of them only delays the next part.
    sqlite3_busy_timeout(db, 10'000);
    bool complete = searchIndex::registerFunctions(db);
    while (complete && !connection_.cancelled()) {
        const auto done = indexPart(db, chunkRows);
        if (!done)
            complete = false;
        else if (*done == 0)
            break;
    }
    const bool cancelled = connection_.close();
    return complete && !cancelled;
}

} // namespace tandle
