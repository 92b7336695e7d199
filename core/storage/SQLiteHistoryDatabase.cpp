#include "core/storage/SQLiteHistoryDatabase.h"

#include "core/storage/HistorySql.h"
#include "core/storage/Statement.h"

#include <sqlite3.h>

#include <set>
#include <system_error>

namespace tandle {

SQLiteHistoryDatabase::SQLiteHistoryDatabase(std::filesystem::path fileURL)
    : fileURL_(std::move(fileURL)), statements_(std::make_unique<StatementCache>()) {}

SQLiteHistoryDatabase::~SQLiteHistoryDatabase() {
    close();
}

std::optional<DatabaseError> SQLiteHistoryDatabase::open() {
    std::lock_guard lock(queue_);
    closeLocked();
    std::error_code error;
    std::filesystem::create_directories(fileURL_.parent_path(), error);
    if (error)
        return DatabaseError::fileSystem(error);

    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int result = sqlite3_open_v2(fileURL_.c_str(), &db_, flags, nullptr);
    if (result != SQLITE_OK) {
        auto failure =
            DatabaseError::openFailed(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result));
        // A handle SQLite did not open serves nothing; without one every operation is empty.
        closeLocked();
        return failure;
    }
    exec("PRAGMA journal_mode = WAL;");
    exec("PRAGMA synchronous = NORMAL;");
    createSchemaAndMigrate();
    return std::nullopt;
}

void SQLiteHistoryDatabase::close() {
    std::lock_guard lock(queue_);
    closeLocked();
}

void SQLiteHistoryDatabase::closeLocked() {
    statements_->finalizeAll();
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SQLiteHistoryDatabase::exec(const std::string& sql) {
    if (db_)
        sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

bool SQLiteHistoryDatabase::execChecked(const std::string& sql) {
    return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement SQLiteHistoryDatabase::prepare(const std::string& sql) {
    return statements_->prepare(db_, sql);
}

void SQLiteHistoryDatabase::createSchemaAndMigrate() {
    exec(historySql::schemaScript);

    std::set<std::string> columns;
    if (auto info = prepare("PRAGMA table_info(items);")) {
        while (info.step() == SQLITE_ROW)
            if (auto name = info.text(1))
                columns.insert(*name);
    }
    const bool known = !columns.empty();
    if (known && !columns.contains("folder_id"))
        exec("ALTER TABLE items ADD COLUMN folder_id TEXT;");
    if (columns.contains("is_pinned") && !columns.contains("is_favorite"))
        exec("ALTER TABLE items RENAME COLUMN is_pinned TO is_favorite;");
    else if (known && !columns.contains("is_favorite"))
        exec("ALTER TABLE items ADD COLUMN is_favorite INTEGER NOT NULL DEFAULT 0;");
    for (const char* index : historySql::migrationIndexes)
        exec(index);
    // An older layout can stop the script early (an index on a column not there yet): finish it.
    exec(historySql::schemaScript);
    // The PRAGMA statement's cached plan predates the migration; it is never needed again.
    statements_->finalizeAll();
}

} // namespace tandle
