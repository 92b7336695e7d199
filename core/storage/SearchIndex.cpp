#include "core/storage/SearchIndex.h"

#include "core/support/Unicode.h"

#include <sqlite3.h>

#include <set>
#include <vector>

namespace tandle::searchIndex {

namespace {

// detail=none keeps no positions (half the size); a query asks for all its trigrams instead of
// a phrase, which only lets a few more rows through to the exact test.
const char* const createTable =
    "CREATE VIRTUAL TABLE items_search USING fts5(text, ocr_text, file_name, file_path, "
    "source_app_name, tokenize = 'trigram case_sensitive 1', detail = none, columnsize = 0);";

// The insert trigger first drops whatever the index holds under the new row's rowid: a
// connection without recursive triggers replaces a row without running the delete trigger.
const char* const createTriggers =
    "CREATE TRIGGER IF NOT EXISTS items_search_insert AFTER INSERT ON items BEGIN\n"
    "  DELETE FROM items_search WHERE rowid = new.rowid;\n"
    "  INSERT INTO items_search (rowid, text, ocr_text, file_name, file_path, source_app_name)\n"
    "  VALUES (new.rowid, tandle_fold(new.text), tandle_fold(new.ocr_text),\n"
    "          tandle_fold(new.file_name), tandle_fold(new.file_path),\n"
    "          tandle_fold(new.source_app_name));\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS items_search_delete AFTER DELETE ON items BEGIN\n"
    "  DELETE FROM items_search WHERE rowid = old.rowid;\n"
    "END;\n"
    "CREATE TRIGGER IF NOT EXISTS items_search_update\n"
    "AFTER UPDATE OF text, ocr_text, file_name, file_path, source_app_name ON items BEGIN\n"
    "  DELETE FROM items_search WHERE rowid = old.rowid;\n"
    "  INSERT INTO items_search (rowid, text, ocr_text, file_name, file_path, source_app_name)\n"
    "  VALUES (new.rowid, tandle_fold(new.text), tandle_fold(new.ocr_text),\n"
    "          tandle_fold(new.file_name), tandle_fold(new.file_path),\n"
    "          tandle_fold(new.source_app_name));\n"
    "END;";

const char* const fill =
    "INSERT INTO items_search (rowid, text, ocr_text, file_name, file_path, source_app_name)\n"
    "SELECT rowid, tandle_fold(text), tandle_fold(ocr_text), tandle_fold(file_name),\n"
    "       tandle_fold(file_path), tandle_fold(source_app_name) FROM items;";

std::string_view textOf(sqlite3_value* value) {
    const auto* text = sqlite3_value_text(value);
    if (!text)
        return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void fold(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::string out = unicode::foldCase(textOf(values[0]));
    sqlite3_result_text(context, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void match(sqlite3_context* context, int count, sqlite3_value** values) {
    const std::string_view needle = textOf(values[0]);
    thread_local std::string folded;
    for (int i = 1; i < count; ++i) {
        if (sqlite3_value_type(values[i]) == SQLITE_NULL)
            continue;
        folded.clear();
        unicode::appendFolded(folded, textOf(values[i]));
        if (folded.find(needle) != std::string::npos) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

bool exists(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                           "name = 'items_search';",
                           -1, &statement, nullptr) != SQLITE_OK)
        return false;
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

bool run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

bool registerFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function(db, "tandle_fold", 1, flags, nullptr, fold, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function(db, "tandle_match", -1, flags, nullptr, match, nullptr,
                                   nullptr) == SQLITE_OK;
}

bool ensure(sqlite3* db) {
    if (exists(db))
        return run(db, createTriggers);
    if (!run(db, "BEGIN IMMEDIATE;"))
        return false;
    if (run(db, createTable) && run(db, createTriggers) && run(db, fill) && run(db, "COMMIT;"))
        return true;
    run(db, "ROLLBACK;");
    return false;
}

std::string foldedQuery(std::string_view query) {
    return unicode::foldCase(unicode::trimWhiteSpace(query));
}

bool canNarrow(std::string_view foldedQuery) {
    return unicode::codePointCount(foldedQuery) >= 3;
}

std::string matchExpression(std::string_view foldedQuery) {
    std::vector<std::size_t> starts; // byte offset of every code point
    for (std::size_t offset = 0; offset < foldedQuery.size();) {
        starts.push_back(offset);
        unicode::nextCodePoint(foldedQuery, offset);
    }
    starts.push_back(foldedQuery.size());
    std::set<std::string_view> seen;
    std::string expression;
    for (std::size_t i = 0; i + 3 < starts.size(); ++i) {
        const auto trigram = foldedQuery.substr(starts[i], starts[i + 3] - starts[i]);
        if (!seen.insert(trigram).second)
            continue;
        if (!expression.empty())
            expression += " AND ";
        expression += '"';
        for (char c : trigram) {
            if (c == '"')
                expression += '"'; // a quote inside a string is doubled
            expression += c;
        }
        expression += '"';
    }
    return expression;
}

} // namespace tandle::searchIndex
