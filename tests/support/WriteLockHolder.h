#pragma once

#include <sqlite3.h>

#include <filesystem>

namespace tandle::test {

// Another program holding a history file's write lock (an open write transaction) until it lets
// go or goes.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const std::filesystem::path& file) {
        // A write under way is let finish first.
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK ||
            sqlite3_busy_timeout(db_, 30'000) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK)
            release();
    }
    ~WriteLockHolder() { release(); }
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;

    // False when the lock could not be taken.
    bool holds() const { return db_ != nullptr; }
    void release() {
        if (!db_)
            return;
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

} // namespace tandle::test
