#include "core/storage/IntegrityCheck.h"

#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tandle {

namespace {

// From SQLite 3.44 on, the check takes in each full-text index's own check, whose findings name
// the table: "malformed inverted index for FTS5 table main.items_search" and the like.
bool concernsSearchIndex(std::string_view finding) {
    return finding.find("inverted index for FTS5 table main.items_search") !=
           std::string_view::npos;
}

} // namespace

IntegrityResult quickCheck(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &statement, nullptr);
    IntegrityResult verdict = IntegrityResult::undecided;
    std::vector<std::string> findings;
    if (result == SQLITE_OK) {
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            findings.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        if (result == SQLITE_DONE && !findings.empty())
            verdict = findings == std::vector<std::string>{"ok"} ? IntegrityResult::passed
                                                                 : IntegrityResult::damaged;
    }
    sqlite3_finalize(statement);
    const int primary = result & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        verdict = IntegrityResult::damaged;
    // The index an earlier version built counted a value's trigrams otherwise than SQLite does:
    // the opening makes it anew, and the file is sound if nothing else is found.
    if (verdict == IntegrityResult::damaged && !findings.empty() &&
        std::all_of(findings.begin(), findings.end(),
                    [](const std::string& f) { return concernsSearchIndex(f); }) &&
        searchIndex::isOfEarlierFormat(db))
        verdict = IntegrityResult::passed;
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
