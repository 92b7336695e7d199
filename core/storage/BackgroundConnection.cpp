/*
 * Guards one SQLite connection with a mutex, so that another thread can interrupt its work and
 * wait for it to close.
 */
#include "core/storage/BackgroundConnection.h"

#include <sqlite3.h>

namespace tandle {

sqlite3* BackgroundConnection::open(int flags) {
    std::lock_guard lock(mutex_);
    if (cancelled_ || connection_)
        return nullptr;
    sqlite3* db = nullptr;
    if (openPinned(file_, file_.path.string(), &db, flags) != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close_v2(db);
        return nullptr;
    }
    connection_ = db;
    return db;
}

bool BackgroundConnection::close() {
    std::lock_guard lock(mutex_);
    sqlite3_close_v2(connection_);
    connection_ = nullptr;
    closed_.notify_all();
    return cancelled_;
}

bool BackgroundConnection::cancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void BackgroundConnection::cancel() {
    std::unique_lock lock(mutex_);
    cancelled_ = true;
    if (connection_)
        sqlite3_interrupt(connection_);
    // Waiting releases the mutex, which lets close() take it.
    closed_.wait(lock, [this] { return connection_ == nullptr; });
}

} // namespace tandle
