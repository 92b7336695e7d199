// The device each file item's file was on when it was recorded, in a table of its own beside
// `items`: an older file gains the table at its opening and keeps every row it had.
#include "core/storage/SQLiteHistoryDatabase.h"

#include <sqlite3.h>

namespace tandle {

const char* const SQLiteHistoryDatabase::fileDevicesTable =
    "CREATE TABLE IF NOT EXISTS file_devices (\n    item_id TEXT PRIMARY KEY,\n    device INTEGER "
    "NOT NULL\n) WITHOUT ROWID;";

void SQLiteHistoryDatabase::createFileDevices() {
    exec(fileDevicesTable);
    // Rows of items deleted since (the deletions do not look at this table).
    exec("DELETE FROM file_devices WHERE item_id NOT IN (SELECT id FROM items);");
}

bool SQLiteHistoryDatabase::recordFileDevices(
    const std::vector<std::pair<Uuid, std::int64_t>>& devices) {
    std::lock_guard lock(queue_);
    if (devices.empty())
        return true;
    if (!execWrite("BEGIN IMMEDIATE TRANSACTION;"))
        return false;
    bool stored = false;
    if (auto statement =
            prepare("INSERT OR REPLACE INTO file_devices (item_id, device) VALUES (?, ?);")) {
        stored = true;
        for (const auto& [id, device] : devices) {
            statement.rewind();
            statement.bindAll({id.toString(), device});
            if (!noteResult(statement.step())) {
                stored = false;
                break;
            }
        }
    }
    if (stored && execWrite("COMMIT;"))
        return true;
    exec("ROLLBACK;");
    return false;
}

std::optional<std::int64_t> SQLiteHistoryDatabase::fileDevice(const Uuid& id) {
    std::lock_guard lock(queue_);
    auto statement = prepare("SELECT device FROM file_devices WHERE item_id = ?;");
    if (!statement)
        return std::nullopt;
    statement.bindAll({id.toString()});
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    return statement.int64Value(0);
}

} // namespace tandle
