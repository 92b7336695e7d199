#include "core/storage/IntegrityCheck.h"

#include <sqlite3.h>

#include <string_view>

namespace tandle {

IntegrityResult quickCheck(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &statement, nullptr);
    IntegrityResult verdict = IntegrityResult::undecided;
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            verdict = text && std::string_view(reinterpret_cast<const char*>(text)) == "ok"
                          ? IntegrityResult::passed
                          : IntegrityResult::damaged;
        }
    }
    sqlite3_finalize(statement);
    const int primary = result & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        verdict = IntegrityResult::damaged;
    return verdict;
}

IntegrityResult IntegrityCheck::run() {
    sqlite3* db = connection_.open(SQLITE_OPEN_READONLY);
    if (!db)
        return IntegrityResult::undecided;
    // A passing write lock of the program's own connection only delays the check.
    sqlite3_busy_timeout(db, 1000);
    IntegrityResult result = quickCheck(db);
    // An interrupted check ends with an error that says nothing of the file.
    if (connection_.close())
        result = IntegrityResult::undecided;
    return result;
}

} // namespace tandle
