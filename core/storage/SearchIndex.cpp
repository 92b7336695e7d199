#include "core/storage/SearchIndex.h"

#include "core/storage/RowSetTable.h"

#include "core/support/Unicode.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tandle::searchIndex {

namespace {

// detail=none keeps no positions (half the size); a query asks for all its trigrams instead of
// a phrase, which only lets a few more rows through to the exact test.
const char* const createTable =
    "CREATE VIRTUAL TABLE items_search USING fts5(text, ocr_text, file_name, file_path, "
    "source_app_name, tokenize = 'trigram case_sensitive 1', detail = none, columnsize = 0);";

// Each value as the index holds it: folded, then two U+0001 added, so that every code point of a
// value begins a trigram (a value of one or two code points gets one too). A query of one or two
// code points is then found among the trigrams that begin with it. The padding only adds
// trigrams, and only a query holding U+0001 asks for one of them.
std::string indexed(const std::string& column) {
    return "tandle_fold(" + column + ") || char(1, 1)";
}

std::string indexedValues(const std::string& row) {
    std::string out;
    for (const char* column : {"text", "ocr_text", "file_name", "file_path", "source_app_name"}) {
        out += out.empty() ? "" : ", ";
        out += indexed(row + column);
    }
    return out;
}

const char* const columns = "(rowid, text, ocr_text, file_name, file_path, source_app_name)";

// The rows whose index entries are out of date: a plain table that the triggers below fill and
// indexListedRows empties.
const char* const createList =
    "CREATE TABLE IF NOT EXISTS items_search_pending (item_rowid INTEGER PRIMARY KEY);";

// The triggers as SQLite records them in the schema (without IF NOT EXISTS and the final
// semicolon), so a file whose triggers differ in any way gets them made again at opening. They
// only list the changed rows, in plain SQL: any SQLite tool can change `items` and the program
// indexes the rows it finds listed.
const std::vector<std::pair<std::string, std::string>>& triggers() {
    static const std::vector<std::pair<std::string, std::string>> all = {
        {"items_search_list_insert",
         "CREATE TRIGGER items_search_list_insert AFTER INSERT ON items BEGIN\n"
         "  INSERT OR IGNORE INTO items_search_pending (item_rowid) VALUES (new.rowid);\nEND"},
        {"items_search_list_delete",
         "CREATE TRIGGER items_search_list_delete AFTER DELETE ON items BEGIN\n"
         "  INSERT OR IGNORE INTO items_search_pending (item_rowid) VALUES (old.rowid);\nEND"},
        {"items_search_list_update",
         "CREATE TRIGGER items_search_list_update\n"
         "AFTER UPDATE OF text, ocr_text, file_name, file_path, source_app_name ON items BEGIN\n"
         "  INSERT OR IGNORE INTO items_search_pending (item_rowid) VALUES (old.rowid);\n"
         "  INSERT OR IGNORE INTO items_search_pending (item_rowid) VALUES (new.rowid);\nEND"},
    };
    return all;
}

// The triggers of the version before, which wrote the index themselves through tandle_fold (a
// function no other program has, so no other program could change a row). An index they kept
// is complete and is kept; one with other triggers is made again.
const std::vector<std::pair<std::string, std::string>>& writingTriggers() {
    static const std::vector<std::pair<std::string, std::string>> all = {
        {"items_search_insert",
         std::string("CREATE TRIGGER items_search_insert AFTER INSERT ON items BEGIN\n"
                     "  DELETE FROM items_search WHERE rowid = new.rowid;\n"
                     "  INSERT INTO items_search ") +
             columns + "\n  VALUES (new.rowid, " + indexedValues("new.") + ");\nEND"},
        {"items_search_delete", "CREATE TRIGGER items_search_delete AFTER DELETE ON items BEGIN\n"
                                "  DELETE FROM items_search WHERE rowid = old.rowid;\nEND"},
        {"items_search_update",
         std::string("CREATE TRIGGER items_search_update\n"
                     "AFTER UPDATE OF text, ocr_text, file_name, file_path, source_app_name ON "
                     "items BEGIN\n"
                     "  DELETE FROM items_search WHERE rowid = old.rowid;\n"
                     "  INSERT INTO items_search ") +
             columns + "\n  VALUES (new.rowid, " + indexedValues("new.") + ");\nEND"},
    };
    return all;
}

// Lists every trigram with the rows that hold it, for the queries of one or two code points.
// A table of this connection only: nothing of it is written to the file.
const char* const createTerms = "CREATE VIRTUAL TABLE IF NOT EXISTS temp.items_search_terms "
                                "USING fts5vocab(main, items_search, instance);";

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

void inRows(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* rows = static_cast<const RowSet*>(sqlite3_value_pointer(values[0], rowSetType));
    sqlite3_result_int(context, rows && rows->contains(sqlite3_value_int64(values[1])) ? 1 : 0);
}

std::optional<std::string> firstText(sqlite3* db, const char* sql, const std::string& binding) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return std::nullopt;
    sqlite3_bind_text(statement, 1, binding.data(), static_cast<int>(binding.size()),
                      SQLITE_TRANSIENT);
    std::optional<std::string> text;
    if (sqlite3_step(statement) == SQLITE_ROW)
        text = std::string(textOf(sqlite3_column_value(statement, 0)));
    sqlite3_finalize(statement);
    return text;
}

bool hasAll(sqlite3* db, const std::vector<std::pair<std::string, std::string>>& wanted) {
    for (const auto& [name, sql] : wanted)
        if (firstText(db, "SELECT sql FROM sqlite_master WHERE name = ?;", name) != sql)
            return false;
    return true;
}

bool run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Statements finalized together when they go out of scope.
class Statements {
public:
    explicit Statements(sqlite3* db) : db_(db) {}
    ~Statements() {
        for (auto* statement : all_)
            sqlite3_finalize(statement);
    }
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    sqlite3_stmt* prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        all_.push_back(statement);
        return statement;
    }

private:
    sqlite3* db_;
    std::vector<sqlite3_stmt*> all_;
};

} // namespace

void RowSet::seal() {
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    bits_.clear();
    if (rowids.empty())
        return;
    // A bit per rowid answers without a search; rowids far apart fall back to one.
    const auto first = rowids.front();
    const auto span = static_cast<std::uint64_t>(rowids.back()) - static_cast<std::uint64_t>(first);
    if (span >= 64 * (rowids.size() + 1024))
        return;
    bits_.assign(static_cast<std::size_t>(span) + 1, false);
    for (const auto rowid : rowids)
        bits_[static_cast<std::size_t>(rowid - first)] = true;
}

bool RowSet::contains(std::int64_t rowid) const {
    if (bits_.empty())
        return std::binary_search(rowids.begin(), rowids.end(), rowid);
    if (rowid < rowids.front() || rowid > rowids.back())
        return false;
    return bits_[static_cast<std::size_t>(rowid - rowids.front())];
}

bool registerFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function(db, "tandle_fold", 1, flags, nullptr, fold, nullptr, nullptr) ==
               SQLITE_OK &&
           sqlite3_create_function(db, "tandle_match", -1, flags, nullptr, match, nullptr,
                                   nullptr) == SQLITE_OK &&
           // Not deterministic: its answer follows the set bound, not its arguments' values.
           sqlite3_create_function(db, "tandle_in_rows", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                   inRows, nullptr, nullptr) == SQLITE_OK &&
           registerRowSetTable(db);
}

bool prepare(sqlite3* db) {
    const auto exists = [db](const char* name) {
        return firstText(db, "SELECT sql FROM sqlite_master WHERE name = ?;", name).has_value();
    };
    const bool hasTable = exists("items_search");
    const bool listing = hasTable && exists("items_search_pending") && hasAll(db, triggers());
    const bool keep = listing || (hasTable && hasAll(db, writingTriggers()));
    if (!listing || !keep) {
        // In one transaction: a failure leaves the file as it was.
        if (!run(db, "BEGIN IMMEDIATE;"))
            return false;
        bool made = run(db, createList);
        for (const auto& [name, sql] : writingTriggers())
            made = made && run(db, ("DROP TRIGGER IF EXISTS " + name + ";").c_str());
        for (const auto& [name, sql] : triggers())
            made = made && run(db, ("DROP TRIGGER IF EXISTS " + name + ";").c_str()) &&
                   run(db, sql.c_str());
        // Made empty, every row listed: the rows are indexed afterwards, a part at a time.
        if (!keep)
            made =
                made && run(db, "DROP TABLE IF EXISTS items_search;") && run(db, createTable) &&
                run(db, "DELETE FROM items_search_pending;") &&
                run(db, "INSERT INTO items_search_pending (item_rowid) SELECT rowid FROM items;");
        if (!(made && run(db, "COMMIT;"))) {
            run(db, "ROLLBACK;");
            return false;
        }
    }
    return run(db, createTerms);
}

std::int64_t listedRowCount(sqlite3* db, std::int64_t atMost) {
    sqlite3_stmt* statement = nullptr;
    std::int64_t count = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM (SELECT 1 FROM items_search_pending LIMIT ?);",
                           -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(statement, 1, atMost);
        if (sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    return count;
}

bool indexListedRows(sqlite3* db, std::int64_t first, std::int64_t last) {
    // The rows are taken by their range: nothing else writes while the caller's transaction
    // holds the file. One statement of each kind for the whole part, since the index table
    // writes what it holds to the file at the end of every statement.
    Statements s(db);
    const std::string listed = " FROM items_search_pending WHERE item_rowid BETWEEN ?1 AND ?2";
    auto* drop =
        s.prepare("DELETE FROM items_search WHERE rowid IN (SELECT item_rowid" + listed + ");");
    auto* add = s.prepare(std::string("INSERT INTO items_search ") + columns + " SELECT rowid, " +
                          indexedValues("") + " FROM items WHERE rowid IN (SELECT item_rowid" +
                          listed + ");");
    auto* done = s.prepare("DELETE" + listed + ";");
    if (!drop || !add || !done)
        return false;
    for (auto* statement : {drop, add, done}) {
        sqlite3_bind_int64(statement, 1, first);
        sqlite3_bind_int64(statement, 2, last);
        if (sqlite3_step(statement) != SQLITE_DONE)
            return false;
    }
    return true;
}

bool clear(sqlite3* db) {
    if (!run(db, "SAVEPOINT clear_search_index;"))
        return false;
    const bool cleared = run(db, "DROP TABLE items_search;") && run(db, createTable) &&
                         run(db, "DELETE FROM items_search_pending;");
    if (!cleared)
        run(db, "ROLLBACK TO clear_search_index;");
    run(db, "RELEASE clear_search_index;");
    return cleared;
}

std::string foldedQuery(std::string_view query) {
    return unicode::foldCase(unicode::trimWhiteSpace(query));
}

bool canNarrow(std::string_view foldedQuery) {
    return unicode::codePointCount(foldedQuery) >= 3;
}

std::optional<std::string> termsEnd(std::string_view prefix) {
    std::string end(prefix);
    while (!end.empty() && static_cast<unsigned char>(end.back()) == 0xFF)
        end.pop_back();
    if (end.empty())
        return std::nullopt;
    end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
    return end;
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
