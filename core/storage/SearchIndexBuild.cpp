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
    sqlite3* db = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || connection_)
            return false;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
        if (sqlite3_open_v2(file_.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            return false;
        }
        connection_ = db;
    }
    // The program's own writes come between two parts; one of them only delays the next part.
    sqlite3_busy_timeout(db, 10'000);
    bool complete = searchIndex::registerFunctions(db);
    while (complete && !cancelled()) {
        const auto done = indexPart(db, chunkRows);
        if (!done)
            complete = false;
        else if (*done == 0)
            break;
    }
    std::lock_guard lock(mutex_);
    complete = complete && !cancelled_;
    sqlite3_close_v2(db);
    connection_ = nullptr;
    finished_.notify_all();
    return complete;
}

bool SearchIndexBuild::cancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void SearchIndexBuild::cancel() {
    std::unique_lock lock(mutex_);
    cancelled_ = true;
    if (connection_)
        sqlite3_interrupt(connection_);
    finished_.wait(lock, [this] { return connection_ == nullptr; });
}

} // namespace tandle
