#include "core/storage/SearchIndexBuild.h"

#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

namespace tandle {

namespace {

bool run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One part in a transaction of its own: how many rows it indexed, or nothing on a failure.
std::optional<std::int64_t> indexPart(sqlite3* db, searchIndex::Work limit) {
    if (!run(db, "BEGIN IMMEDIATE;"))
        return std::nullopt;
    const auto part = searchIndex::ListedPart::measure(db, limit);
    if (part && part->index(db) && run(db, "COMMIT;"))
        return part->work.rows;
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
        const auto done = indexPart(db, {chunkRows, searchIndex::catchUpLimit.bytes});
        if (!done)
            complete = false;
        else if (*done == 0)
            break;
    }
    const bool cancelled = connection_.close();
    return complete && !cancelled;
}

} // namespace tandle
