#include "core/storage/SearchIndex.h"

#include "core/storage/BorrowedStatements.h"
#include "core/storage/DistinctTrigrams.h"
#include "core/storage/RowSetTable.h"
#include "core/storage/SearchIndexDigest.h"

#include "core/support/Unicode.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tandle::searchIndex {

const char* const indexedColumnNames[5] = {"text", "ocr_text", "file_name", "file_path",
                                           "source_app_name"};

namespace {

// detail=none keeps no positions (half the size); a query asks for all its trigrams instead of
// a phrase, which only lets a few more rows through to the exact test.
const char* const createTable =
    "CREATE VIRTUAL TABLE items_search USING fts5(text, ocr_text, file_name, file_path, "
    "source_app_name, tokenize = 'trigram case_sensitive 1', detail = none, columnsize = 0);";

// Each value as the index holds it (indexedText).
std::string indexedValues(const std::string& row) {
    std::string out;
    for (const char* column : {"text", "ocr_text", "file_name", "file_path", "source_app_name"}) {
        out += out.empty() ? "" : ", ";
        out += std::string("tandle_index_text(") + row + column + ")";
    }
    return out;
}

const char* const columns = "(rowid, text, ocr_text, file_name, file_path, source_app_name)";

// The rows whose index entries are out of date: a plain table that the triggers below fill and
// indexListedRows empties.
const char* const createList =
    "CREATE TABLE IF NOT EXISTS items_search_pending (item_rowid INTEGER PRIMARY KEY);";
// The rows with a value longer than indexedValueBytes, the bytes of their values, and the digest
// of those whose pieces are all indexed (SearchIndexDigest.h).
const char* const createLong = "CREATE TABLE items_search_long (item_rowid INTEGER PRIMARY KEY, "
                               "bytes INTEGER NOT NULL, pieces_digest INTEGER NOT NULL DEFAULT 0)";
// What the index took of each row it holds, as a digest (SearchIndexDigest.h).
const char* const createDigest = "CREATE TABLE items_search_digest (item_rowid INTEGER PRIMARY "
                                 "KEY, digest INTEGER NOT NULL)";
// How many rows the index holds, kept with every change of it: counting them would read the
// whole index; the next piece's number (never used twice: a forgotten piece keeps its entries)
// and how many pieces are forgotten. A file without it holds an index of an earlier version.
// `format` is what the index holds of a value (indexFormat).
const char* const createState =
    "CREATE TABLE items_search_state (indexed_rows INTEGER NOT NULL, next_piece INTEGER NOT NULL "
    "DEFAULT 1, forgotten_pieces INTEGER NOT NULL DEFAULT 0, format INTEGER NOT NULL DEFAULT 0);";
// Raised whenever what the index is given for a value changes: an index of another format is
// made anew. Format 1 (no `format` column) counted each trigram of a value once, where SQLite
// counts every one, so SQLite's own check of the file found its index malformed.
constexpr int indexFormat = 2;

// The long values' pieces (see SearchIndex.h). The index keeps no copy of them: a long value
// would be held twice.
const char* const createPieces =
    "CREATE VIRTUAL TABLE items_search_pieces USING fts5(piece, content = '', "
    "tokenize = 'trigram case_sensitive 1', detail = none, columnsize = 0);";
// The constraint gives the table its own index of a row's pieces (one the schema lists with the
// table, not among the file's indexes).
const char* const createPieceAt =
    "CREATE TABLE items_search_piece_at (id INTEGER PRIMARY KEY, item_rowid INTEGER NOT NULL, "
    "col INTEGER NOT NULL, piece_start INTEGER NOT NULL, piece_end INTEGER NOT NULL, "
    "UNIQUE (item_rowid, id));";
// Where a long row's pieces resume, and the digest of the value they resume in up to there.
const char* const createPiecePending =
    "CREATE TABLE items_search_piece_pending (item_rowid INTEGER PRIMARY KEY, col INTEGER NOT "
    "NULL, next_start INTEGER NOT NULL, stream INTEGER NOT NULL DEFAULT 0)";

// The tables whose columns a version changed, as SQLite records them: one made otherwise is of an
// earlier version, and its index is made anew.
const std::vector<std::pair<std::string, std::string>>& tables() {
    static const std::vector<std::pair<std::string, std::string>> all = {
        {"items_search_long", createLong},
        {"items_search_digest", createDigest},
        {"items_search_piece_pending", createPiecePending},
    };
    return all;
}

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
        // A row renumbered by hand: the index holds it under its old number.
        {"items_search_list_rowid",
         "CREATE TRIGGER items_search_list_rowid\n"
         "AFTER UPDATE ON items WHEN old.rowid IS NOT new.rowid BEGIN\n"
         "  INSERT OR IGNORE INTO items_search_pending (item_rowid) VALUES (old.rowid);\n"
         "  INSERT OR IGNORE INTO items_search_pending (item_rowid) VALUES (new.rowid);\nEND"},
    };
    return all;
}

// The triggers of an earlier version, which wrote the index themselves through tandle_fold (a
// function no other program has, so no other program could change a row): dropped.
const char* const writingTriggers[] = {"items_search_insert", "items_search_delete",
                                       "items_search_update"};

// Lists every trigram with the rows that hold it, for the queries of one or two code points.
// A table of this connection only: nothing of it is written to the file.
const char* const createTerms = "CREATE VIRTUAL TABLE IF NOT EXISTS temp.items_search_terms "
                                "USING fts5vocab(main, items_search, instance);"
                                "CREATE VIRTUAL TABLE IF NOT EXISTS temp.items_search_piece_terms "
                                "USING fts5vocab(main, items_search_pieces, instance);";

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

void indexText(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    std::string out = distinctTrigrams(indexedText(textOf(values[0])));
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

void longRow(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* rows = static_cast<const LongRows*>(sqlite3_value_pointer(values[0], longRowsType));
    const auto rowid = sqlite3_value_int64(values[1]);
    sqlite3_result_int(context, !rows || !rows->all.contains(rowid) ? 0
                                : rows->matched.contains(rowid)     ? 2
                                                                    : 1);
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
           sqlite3_create_function(db, "tandle_index_text", 1, flags, nullptr, indexText, nullptr,
                                   nullptr) == SQLITE_OK &&
           sqlite3_create_function(db, "tandle_match", -1, flags, nullptr, match, nullptr,
                                   nullptr) == SQLITE_OK &&
           // Not deterministic: its answer follows the set bound, not its arguments' values.
           sqlite3_create_function(db, "tandle_in_rows", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                   inRows, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function(db, "tandle_long_row", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                                   nullptr, longRow, nullptr, nullptr) == SQLITE_OK &&
           registerRowSetTable(db) && registerDigestFunction(db);
}

bool remake(sqlite3* db) {
    if (!run(db, "SAVEPOINT remake_search_index;"))
        return false;
    bool made = run(db, createList);
    for (const char* name : writingTriggers)
        made = made && run(db, (std::string("DROP TRIGGER IF EXISTS ") + name + ";").c_str());
    for (const auto& [name, sql] : triggers())
        made = made && run(db, ("DROP TRIGGER IF EXISTS " + name + ";").c_str()) &&
               run(db, sql.c_str());
    made = made && run(db, "DROP TABLE IF EXISTS items_search;") && run(db, createTable) &&
           run(db, "DROP TABLE IF EXISTS items_search_long;") && run(db, createLong) &&
           run(db, "DROP TABLE IF EXISTS items_search_digest;") && run(db, createDigest) &&
           run(db, "DROP TABLE IF EXISTS items_search_state;") && run(db, createState) &&
           run(db, ("INSERT INTO items_search_state (indexed_rows, format) VALUES (0, " +
                    std::to_string(indexFormat) + ");")
                       .c_str()) &&
           run(db, "DROP TABLE IF EXISTS items_search_pieces;") && run(db, createPieces) &&
           run(db, "DROP TABLE IF EXISTS items_search_piece_at;") && run(db, createPieceAt) &&
           run(db, "DROP TABLE IF EXISTS items_search_piece_pending;") &&
           run(db, createPiecePending) && run(db, "DELETE FROM items_search_pending;") &&
           run(db, "INSERT INTO items_search_pending (item_rowid) SELECT rowid FROM items;");
    if (!made)
        run(db, "ROLLBACK TO remake_search_index;");
    run(db, "RELEASE remake_search_index;");
    return made;
}

bool isCurrent(sqlite3* db) {
    const auto exists = [db](const char* name) {
        return firstText(db, "SELECT sql FROM sqlite_master WHERE name = ?;", name).has_value();
    };
    return exists("items_search") && exists("items_search_pending") &&
           exists("items_search_state") && exists("items_search_pieces") &&
           exists("items_search_piece_at") && hasAll(db, tables()) && hasAll(db, triggers()) &&
           firstText(db, "SELECT format FROM items_search_state;", {}) ==
               std::to_string(indexFormat);
}

bool prepare(sqlite3* db, bool* madeAnew) {
    // Made by this version and kept in step since by its triggers; anything else is made anew.
    const bool current = isCurrent(db);
    if (madeAnew)
        *madeAnew = !current;
    if (!current) {
        // In one transaction: a failure leaves the file as it was.
        if (!run(db, "BEGIN IMMEDIATE;"))
            return false;
        if (!(remake(db) && run(db, "COMMIT;"))) {
            run(db, "ROLLBACK;");
            return false;
        }
    }
    return run(db, createTerms);
}

bool isOfEarlierFormat(sqlite3* db) {
    return firstText(db, "SELECT 1 FROM sqlite_master WHERE name = 'items_search';", {}) &&
           firstText(db, "SELECT format FROM items_search_state;", {}) !=
               std::to_string(indexFormat);
}

bool prepareTerms(sqlite3* db) {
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

namespace {

const std::array<const char*, 5> indexedColumns = {"text", "ocr_text", "file_name", "file_path",
                                                   "source_app_name"};

// The statements that index the long rows of a part, one row at a time.
struct LongRowStatements {
    sqlite3_stmt* types = nullptr;
    sqlite3_stmt* add = nullptr;
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* owe = nullptr; // lists the row's values for pieces
    sqlite3_stmt* digest = nullptr;
};

// Indexes one long row by its values' prefixes and lists it long: true when indexed, false when
// the row is gone, nothing on a failure.
std::optional<bool> indexLongRow(sqlite3* db, const LongRowStatements& s, std::int64_t rowid,
                                 std::int64_t bytes) {
    sqlite3_reset(s.types);
    sqlite3_bind_int64(s.types, 1, rowid);
    const int stepped = sqlite3_step(s.types);
    if (stepped == SQLITE_DONE)
        return false;
    if (stepped != SQLITE_ROW)
        return std::nullopt;
    std::array<int, indexedColumns.size()> typeOf{};
    for (std::size_t c = 0; c < indexedColumns.size(); ++c)
        typeOf[c] = sqlite3_column_int(s.types, static_cast<int>(c));
    sqlite3_reset(s.types);
    sqlite3_reset(s.add);
    sqlite3_clear_bindings(s.add);
    sqlite3_bind_int64(s.add, 1, rowid);
    std::array<HeldValue, indexedColumns.size()> values;
    for (std::size_t c = 0; c < indexedColumns.size(); ++c) {
        auto value = readHeldValue(db, rowid, static_cast<int>(c), typeOf[c]);
        if (!value)
            return std::nullopt;
        values[c] = std::move(*value);
        if (!values[c].held)
            continue;
        const std::string text = distinctTrigrams(indexedText(*values[c].held));
        sqlite3_bind_text(s.add, static_cast<int>(c) + 2, text.data(),
                          static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    if (sqlite3_step(s.add) != SQLITE_DONE)
        return std::nullopt;
    sqlite3_reset(s.digest);
    sqlite3_bind_int64(s.digest, 1, rowid);
    sqlite3_bind_int64(s.digest, 2, heldDigest(values));
    if (sqlite3_step(s.digest) != SQLITE_DONE)
        return std::nullopt;
    sqlite3_reset(s.list);
    sqlite3_bind_int64(s.list, 1, rowid);
    sqlite3_bind_int64(s.list, 2, bytes);
    if (sqlite3_step(s.list) != SQLITE_DONE)
        return std::nullopt;
    sqlite3_reset(s.owe);
    sqlite3_bind_int64(s.owe, 1, rowid);
    if (sqlite3_step(s.owe) != SQLITE_DONE)
        return std::nullopt;
    return true;
}

// The SQL of indexListedRows, made once: it is looked up by its text for every part.
struct ListedRowsSql {
    std::string drop, unlist, add, undigest, digest, forgotten, forget, unowe, done, count;
    std::string longTypes, longAdd, longList, longOwe, longDigest;
};

const ListedRowsSql& listedRowsSql() {
    static const ListedRowsSql sql = [] {
        const std::string listed = " FROM items_search_pending WHERE item_rowid BETWEEN ?1 AND ?2";
        // The type codes of SQLite (1 integer, 2 real, 3 text, 4 blob, 5 NULL), read from the
        // row's header without its values.
        std::string types = "SELECT ";
        for (const char* column : indexedColumns)
            types += std::string(types.size() > 7 ? ", " : "") + "CASE typeof(" + column +
                     ") WHEN 'integer' THEN 1 WHEN 'real' THEN 2 WHEN 'text' THEN 3 WHEN 'blob' "
                     "THEN 4 ELSE 5 END";
        return ListedRowsSql{
            "DELETE FROM items_search WHERE rowid IN (SELECT item_rowid" + listed + ");",
            "DELETE FROM items_search_long WHERE item_rowid IN (SELECT item_rowid" + listed + ");",
            // The long rows are indexed one by one, by their values' prefixes.
            std::string("INSERT INTO items_search ") + columns + " SELECT rowid, " +
                indexedValues("") + " FROM items WHERE rowid IN (SELECT item_rowid" + listed +
                ") AND NOT tandle_in_rows(?3, rowid);",
            // What the index took of each row, kept with it (SearchIndexDigest.h).
            "DELETE FROM items_search_digest WHERE item_rowid IN (SELECT item_rowid" + listed +
                ");",
            "INSERT INTO items_search_digest (item_rowid, digest) SELECT rowid, "
            "tandle_row_digest(text, ocr_text, file_name, file_path, source_app_name) FROM items "
            "WHERE rowid IN (SELECT item_rowid" +
                listed + ") AND NOT tandle_in_rows(?3, rowid);",
            // The pieces of a listed row's values are forgotten; a long one's are listed again.
            "UPDATE items_search_state SET forgotten_pieces = forgotten_pieces + (SELECT count(*) "
            "FROM items_search_piece_at WHERE item_rowid IN (SELECT item_rowid" +
                listed + "));",
            "DELETE FROM items_search_piece_at WHERE item_rowid IN (SELECT item_rowid" + listed +
                ");",
            "DELETE FROM items_search_piece_pending WHERE item_rowid IN (SELECT item_rowid" +
                listed + ");",
            "DELETE" + listed + ";",
            "UPDATE items_search_state SET indexed_rows = indexed_rows + ?1 - ?2;",
            types + " FROM items WHERE rowid = ?;",
            std::string("INSERT INTO items_search ") + columns + " VALUES (?, ?, ?, ?, ?, ?);",
            "INSERT OR REPLACE INTO items_search_long (item_rowid, bytes) VALUES (?, ?);",
            "INSERT OR REPLACE INTO items_search_piece_pending (item_rowid, col, next_start) "
            "VALUES (?, 0, 0);",
            "INSERT OR REPLACE INTO items_search_digest (item_rowid, digest) VALUES (?, ?);",
        };
    }();
    return sql;
}

} // namespace

bool indexListedRows(sqlite3* db, std::int64_t first, std::int64_t last,
                     const std::vector<std::pair<std::int64_t, std::int64_t>>& longRows,
                     StatementCache* statements) {
    // The rows are taken by their range: nothing else writes while the caller's transaction
    // holds the file. One statement of each kind for the whole part, since the index table
    // writes what it holds to the file at the end of every statement.
    BorrowedStatements s(db, statements);
    const auto& sql = listedRowsSql();
    auto* drop = s.prepare(sql.drop);
    auto* unlist = s.prepare(sql.unlist);
    auto* add = s.prepare(sql.add);
    auto* undigest = s.prepare(sql.undigest);
    auto* digest = s.prepare(sql.digest);
    auto* forgotten = s.prepare(sql.forgotten);
    auto* forget = s.prepare(sql.forget);
    auto* unowe = s.prepare(sql.unowe);
    auto* done = s.prepare(sql.done);
    auto* count = s.prepare(sql.count);
    if (!drop || !unlist || !add || !done || !count || !forgotten || !forget || !unowe ||
        !undigest || !digest)
        return false;
    RowSet longSet;
    for (const auto& [rowid, bytes] : longRows)
        longSet.rowids.push_back(rowid);
    longSet.seal();
    const auto step = [&](sqlite3_stmt* statement) {
        sqlite3_bind_int64(statement, 1, first);
        sqlite3_bind_int64(statement, 2, last);
        return sqlite3_step(statement) == SQLITE_DONE;
    };
    if (!step(drop))
        return false;
    std::int64_t removed = sqlite3_changes(db);
    if (!step(unlist) || !step(forgotten) || !step(forget) || !step(unowe) || !step(undigest))
        return false;
    sqlite3_bind_pointer(add, 3, &longSet, rowSetType, nullptr);
    if (!step(add))
        return false;
    std::int64_t added = sqlite3_changes(db);
    sqlite3_bind_pointer(digest, 3, &longSet, rowSetType, nullptr);
    if (!step(digest))
        return false;
    if (!longRows.empty()) {
        const LongRowStatements one{
            s.prepare(sql.longTypes), s.prepare(sql.longAdd),    s.prepare(sql.longList),
            s.prepare(sql.longOwe),   s.prepare(sql.longDigest),
        };
        if (!one.types || !one.add || !one.list || !one.owe || !one.digest)
            return false;
        for (const auto& [rowid, bytes] : longRows) {
            const auto indexed = indexLongRow(db, one, rowid, bytes);
            if (!indexed)
                return false;
            added += *indexed ? 1 : 0;
        }
    }
    if (!step(done))
        return false;
    sqlite3_bind_int64(count, 1, added);
    sqlite3_bind_int64(count, 2, removed);
    return sqlite3_step(count) == SQLITE_DONE;
}

namespace {

// Where readCut reads bytes `from` to `to` of a value of `size` bytes: four bytes before each cut
// tell where it falls (a cut moves back by 3 at most), and the byte at the end cut whether it
// continues a sequence.
std::pair<std::int64_t, std::int64_t> cutReach(std::int64_t size, std::int64_t from,
                                               std::int64_t to) {
    to = std::min(to, size);
    from = std::min(from, to);
    return {std::max<std::int64_t>(0, from - 4), std::min(size, to + 1)};
}

// readCut's answer from `bytes`, the value's bytes from `readFrom` on as cutReach tells.
std::pair<std::int64_t, std::string> cutOf(std::string_view bytes, std::int64_t readFrom,
                                           std::int64_t size, std::int64_t from, std::int64_t to) {
    to = std::min(to, size);
    from = std::min(from, to);
    const auto cut = [&](std::int64_t at) {
        if (at == 0 || at >= size)
            return at;
        return readFrom + static_cast<std::int64_t>(
                              sequenceCut(bytes, static_cast<std::size_t>(at - readFrom)));
    };
    const std::int64_t start = cut(from);
    const std::int64_t end = std::max(start, cut(to));
    return {start, std::string(bytes.substr(static_cast<std::size_t>(start - readFrom),
                                            static_cast<std::size_t>(end - start)))};
}

} // namespace

std::optional<std::pair<std::int64_t, std::string>> readCut(sqlite3_blob* blob, std::int64_t from,
                                                            std::int64_t to) {
    const std::int64_t size = sqlite3_blob_bytes(blob);
    const auto [readFrom, readTo] = cutReach(size, from, to);
    std::string bytes(static_cast<std::size_t>(readTo - readFrom), '\0');
    if (!bytes.empty() && sqlite3_blob_read(blob, bytes.data(), static_cast<int>(bytes.size()),
                                            static_cast<int>(readFrom)) != SQLITE_OK)
        return std::nullopt;
    return cutOf(bytes, readFrom, size, from, to);
}

std::optional<std::string_view> PieceWindow::read(sqlite3_blob* blob, std::int64_t rowid,
                                                  int column, std::int64_t valueBytes,
                                                  std::int64_t from, std::int64_t to) {
    const bool holds = rowid == rowid_ && column == column_ && valueBytes == valueBytes_ &&
                       from >= start_ && to <= start_ + static_cast<std::int64_t>(bytes_.size());
    if (!holds) {
        // One walk to `from`, then as many pages on as the window takes. The next window of a
        // value goes where the last one was: no new pages to fault in and clear.
        const std::int64_t end = std::min(valueBytes, std::max(to, from + windowBytes));
        bytes_.resize(static_cast<std::size_t>(end - from));
        if (!bytes_.empty() &&
            sqlite3_blob_read(blob, bytes_.data(), static_cast<int>(bytes_.size()),
                              static_cast<int>(from)) != SQLITE_OK) {
            forget();
            return std::nullopt;
        }
        rowid_ = rowid;
        column_ = column;
        valueBytes_ = valueBytes;
        start_ = from;
    }
    return std::string_view(bytes_).substr(static_cast<std::size_t>(from - start_),
                                           static_cast<std::size_t>(to - from));
}

void PieceWindow::forget() {
    rowid_ = 0;
    column_ = -1;
    valueBytes_ = 0;
    start_ = 0;
    std::string().swap(bytes_);
}

bool isLastPiece(std::int64_t start, std::int64_t valueBytes) {
    return start + pieceStep + pieceOverlap >= valueBytes;
}

namespace {

// A blob handle on one value at a time, moved along a row's values and from row to row.
class ValueBlob {
public:
    explicit ValueBlob(sqlite3* db) : db_(db) {}
    ~ValueBlob() { sqlite3_blob_close(blob_); }
    ValueBlob(const ValueBlob&) = delete;
    ValueBlob& operator=(const ValueBlob&) = delete;

    sqlite3_blob* open(std::int64_t rowid, int column) {
        if (blob_ && rowid == rowid_ && column == column_)
            return blob_;
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        if (sqlite3_blob_open(db_, "main", "items", indexedColumnNames[column], rowid, 0, &blob_) !=
            SQLITE_OK) {
            sqlite3_blob_close(blob_);
            blob_ = nullptr;
        }
        rowid_ = rowid;
        column_ = column;
        return blob_;
    }

private:
    sqlite3* db_;
    sqlite3_blob* blob_ = nullptr;
    std::int64_t rowid_ = 0;
    int column_ = -1;
};

} // namespace

bool indexPieces(sqlite3* db, const std::vector<PlannedPiece>& pieces,
                 const std::vector<PieceResume>& resume, PieceWindow* window,
                 StatementCache* statements) {
    if (pieces.empty() && resume.empty())
        return true;
    BorrowedStatements s(db, statements);
    auto* next = s.prepare("SELECT next_piece FROM items_search_state;");
    auto* at = s.prepare("INSERT INTO items_search_piece_at (id, item_rowid, col, piece_start, "
                         "piece_end) VALUES (?, ?, ?, ?, ?);");
    auto* moveOn = s.prepare("UPDATE items_search_piece_pending SET col = ?2, next_start = ?3, "
                             "stream = coalesce(?4, stream) WHERE item_rowid = ?1;");
    auto* finish = s.prepare("DELETE FROM items_search_piece_pending WHERE item_rowid = ?;");
    auto* numbered = s.prepare("UPDATE items_search_state SET next_piece = ?;");
    // The digests of a row's values (SearchIndexDigest.h): those whose pieces are all indexed,
    // and the value they are under way in.
    auto* digests = s.prepare(
        "SELECT coalesce((SELECT pieces_digest FROM items_search_long WHERE item_rowid = ?1), 0), "
        "coalesce((SELECT stream FROM items_search_piece_pending WHERE item_rowid = ?1), 0);");
    auto* digested =
        s.prepare("UPDATE items_search_long SET pieces_digest = ?2 WHERE item_rowid = ?1;");
    if (!next || !at || !moveOn || !finish || !numbered || !digests || !digested ||
        sqlite3_step(next) != SQLITE_ROW)
        return false;
    std::int64_t id = sqlite3_column_int64(next, 0);
    // A row a statement: the index keeps what it is given until the transaction ends (or it
    // holds much), where a statement of many rows has it write them out at its start, a segment
    // each time, that the index then merges.
    auto* insert = s.prepare("INSERT INTO items_search_pieces (rowid, piece) VALUES (?, ?);");
    if (!insert)
        return false;
    const auto write = [&](std::int64_t rowid, const std::string& piece) {
        sqlite3_bind_int64(insert, 1, rowid);
        sqlite3_bind_text(insert, 2, piece.data(), static_cast<int>(piece.size()), SQLITE_STATIC);
        const bool written = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert); // lets go of the piece
        return written;
    };
    struct RowDigests {
        std::int64_t pieces = 0;
        std::uint64_t stream = 0;
    };
    std::map<std::int64_t, RowDigests> rows;
    const auto digestsOf = [&](std::int64_t rowid) -> RowDigests* {
        if (const auto found = rows.find(rowid); found != rows.end())
            return &found->second;
        sqlite3_reset(digests);
        sqlite3_bind_int64(digests, 1, rowid);
        if (sqlite3_step(digests) != SQLITE_ROW)
            return nullptr;
        RowDigests row{sqlite3_column_int64(digests, 0),
                       static_cast<std::uint64_t>(sqlite3_column_int64(digests, 1))};
        sqlite3_reset(digests);
        return &rows.emplace(rowid, row).first->second;
    };
    ValueBlob blob(db);
    PieceWindow ownWindow;
    if (!window)
        window = &ownWindow;
    for (const auto& piece : pieces) {
        auto* handle = blob.open(piece.rowid, piece.column);
        auto* row = digestsOf(piece.rowid);
        if (!handle || !row)
            return false;
        // A value's first piece reads it anew: it was listed again since any window kept of it.
        if (piece.start == 0)
            window->forget();
        const std::int64_t size = sqlite3_blob_bytes(handle);
        const std::int64_t to = piece.start + pieceStep + pieceOverlap;
        // The value's digest takes the bytes up to the next piece's start, the last piece's to
        // the value's end: each byte once, in order.
        const bool last = isLastPiece(piece.start, piece.valueBytes);
        const std::int64_t end = last ? piece.valueBytes : piece.start + pieceStep;
        const auto [readFrom, readTo] = cutReach(size, piece.start, to);
        const auto around = window->read(handle, piece.rowid, piece.column, size, readFrom,
                                         std::max(readTo, std::min(end, size)));
        if (!around || end > size)
            return false;
        const auto bytes = cutOf(*around, readFrom, size, piece.start, to);
        const std::string_view raw =
            around->substr(static_cast<std::size_t>(piece.start - readFrom),
                           static_cast<std::size_t>(end - piece.start));
        ValueDigest value(piece.start == 0 ? 0 : row->stream, piece.start);
        value.feed(raw);
        if (last)
            window->forget();
        row->stream = last ? 0 : value.state();
        if (last)
            row->pieces = addPieces(row->pieces, piece.column, value.finish());
        sqlite3_reset(at);
        sqlite3_bind_int64(at, 1, id);
        sqlite3_bind_int64(at, 2, piece.rowid);
        sqlite3_bind_int(at, 3, piece.column);
        sqlite3_bind_int64(at, 4, bytes.first);
        sqlite3_bind_int64(at, 5, bytes.first + static_cast<std::int64_t>(bytes.second.size()));
        if (sqlite3_step(at) != SQLITE_DONE)
            return false;
        if (!write(id++, distinctTrigrams(indexedText(bytes.second))))
            return false;
    }
    for (const auto& row : resume) {
        auto* statement = row.next ? moveOn : finish;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        sqlite3_bind_int64(statement, 1, row.rowid);
        const auto digestsFound = rows.find(row.rowid);
        if (row.next) {
            sqlite3_bind_int(statement, 2, row.next->first);
            sqlite3_bind_int64(statement, 3, row.next->second);
            // A row none of whose pieces this part indexed keeps its digest as it stands.
            if (digestsFound != rows.end())
                sqlite3_bind_int64(statement, 4,
                                   static_cast<std::int64_t>(digestsFound->second.stream));
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            return false;
    }
    for (const auto& [rowid, row] : rows) {
        sqlite3_reset(digested);
        sqlite3_bind_int64(digested, 1, rowid);
        sqlite3_bind_int64(digested, 2, row.pieces);
        if (sqlite3_step(digested) != SQLITE_DONE)
            return false;
    }
    sqlite3_bind_int64(numbered, 1, id);
    return sqlite3_step(numbered) == SQLITE_DONE;
}

std::optional<bool> piecesWornOut(sqlite3* db, StatementCache* statements) {
    BorrowedStatements s(db, statements);
    auto* statement = s.prepare("SELECT forgotten_pieces, (SELECT count(*) FROM "
                                "items_search_piece_at) FROM items_search_state;");
    if (!statement || sqlite3_step(statement) != SQLITE_ROW)
        return std::nullopt;
    const auto forgottenPieces = sqlite3_column_int64(statement, 0);
    const auto used = sqlite3_column_int64(statement, 1);
    // With none in use, forgetting them all costs nothing.
    return forgottenPieces > 0 && (used == 0 || forgottenPieces > used + forgottenPiecesAllowed);
}

bool renewPieces(sqlite3* db) {
    return run(db, "DELETE FROM items_search_piece_at;") &&
           run(db,
               "INSERT INTO items_search_pieces (items_search_pieces) VALUES ('delete-all');") &&
           run(db, "UPDATE items_search_state SET forgotten_pieces = 0;") &&
           run(db, "UPDATE items_search_long SET pieces_digest = 0;") &&
           run(db, "INSERT OR REPLACE INTO items_search_piece_pending (item_rowid, col, "
                   "next_start) SELECT item_rowid, 0, 0 FROM items_search_long;");
}

bool clear(sqlite3* db) {
    if (!run(db, "SAVEPOINT clear_search_index;"))
        return false;
    const bool cleared =
        run(db, "DROP TABLE items_search;") && run(db, createTable) &&
        run(db, "DELETE FROM items_search_pending;") && run(db, "DELETE FROM items_search_long;") &&
        run(db, "DELETE FROM items_search_digest;") && run(db, "DROP TABLE items_search_pieces;") &&
        run(db, createPieces) && run(db, "DELETE FROM items_search_piece_at;") &&
        run(db, "DELETE FROM items_search_piece_pending;") &&
        run(db, "UPDATE items_search_state SET indexed_rows = 0, forgotten_pieces = 0;");
    if (!cleared)
        run(db, "ROLLBACK TO clear_search_index;");
    run(db, "RELEASE clear_search_index;");
    return cleared;
}

namespace {

// A NUL as U+0001, U+FFFE and U+FFFF as U+FFFD, in place: each is what the tokenizer makes of
// it or stops at, and a query asks for a trigram as the index holds it.
void asTokenized(std::string& text) {
    std::replace(text.begin(), text.end(), '\0', '\x01');
    for (std::size_t at = text.find("\xEF\xBF"); at != std::string::npos;
         at = text.find("\xEF\xBF", at + 1)) {
        if (at + 2 < text.size() && (text[at + 2] == '\xBE' || text[at + 2] == '\xBF'))
            text[at + 2] = '\xBD';
    }
}

} // namespace

std::string indexedText(std::string_view value) {
    std::string out;
    unicode::appendFolded(out, value);
    asTokenized(out);
    out += "\x01\x01";
    return out;
}

std::string foldedQuery(std::string_view query) {
    return unicode::foldCase(unicode::trimWhiteSpace(query));
}

std::string indexedQuery(std::string_view foldedQuery) {
    std::string out(foldedQuery);
    asTokenized(out);
    return out;
}

std::string pieceQuery(std::string_view foldedQuery) {
    std::size_t offset = 0;
    for (std::size_t n = 0; n < pieceQueryCodePoints && offset < foldedQuery.size(); ++n)
        unicode::nextCodePoint(foldedQuery, offset);
    return std::string(foldedQuery.substr(0, offset));
}

std::size_t sequenceCut(std::string_view bytes, std::size_t at) {
    if (at == 0 || at >= bytes.size())
        return std::min(at, bytes.size());
    const auto continues = [&](std::size_t i) {
        return (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
    };
    // A sequence holds at most 3 continuation bytes: past 3 in a row, none belongs to one begun
    // before them.
    for (std::size_t back = 0; back <= 3; ++back) {
        const std::size_t cut = at - back;
        if (cut == 0 || !continues(cut))
            return cut;
    }
    return at;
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

std::vector<std::string> matchTrigrams(std::string_view query) {
    const std::string indexed = indexedQuery(query);
    const std::string_view foldedQuery = indexed;
    std::vector<std::size_t> starts; // byte offset of every code point
    for (std::size_t offset = 0; offset < foldedQuery.size();) {
        starts.push_back(offset);
        unicode::nextCodePoint(foldedQuery, offset);
    }
    starts.push_back(foldedQuery.size());
    std::set<std::string_view> seen;
    std::vector<std::string_view> trigrams;
    for (std::size_t i = 0; i + 3 < starts.size(); ++i) {
        const auto trigram = foldedQuery.substr(starts[i], starts[i + 3] - starts[i]);
        if (seen.insert(trigram).second)
            trigrams.push_back(trigram);
    }
    // A long query asks for some of its trigrams: each one asked costs a skip through its rows,
    // and a few narrow as well as all of them. Those that span two words come first (the pairs
    // of letters around a space are rarer than those inside words), then some spread over it.
    if (trigrams.size() > maxQueryTrigrams) {
        const auto spansWords = [](std::string_view trigram) {
            std::size_t offset = 0;
            const char32_t first = unicode::nextCodePoint(trigram, offset);
            const char32_t middle = unicode::nextCodePoint(trigram, offset);
            const char32_t last = unicode::nextCodePoint(trigram, offset);
            return unicode::isWhiteSpace(middle) && !unicode::isWhiteSpace(first) &&
                   !unicode::isWhiteSpace(last);
        };
        std::vector<std::string_view> chosen;
        std::vector<std::string_view> others;
        for (const auto trigram : trigrams)
            (spansWords(trigram) ? chosen : others).push_back(trigram);
        const auto spread = [](const std::vector<std::string_view>& from, std::size_t count) {
            std::vector<std::string_view> picked;
            for (std::size_t i = 0; i < count && i < from.size(); ++i)
                picked.push_back(count == 1 ? from[from.size() / 2]
                                            : from[i * (from.size() - 1) / (count - 1)]);
            return picked;
        };
        chosen = spread(chosen, std::min(chosen.size(), maxQueryTrigrams / 2));
        for (const auto trigram : spread(others, maxQueryTrigrams - chosen.size()))
            chosen.push_back(trigram);
        trigrams = std::move(chosen);
    }
    return {trigrams.begin(), trigrams.end()};
}

std::string matchExpression(const std::vector<std::string>& trigrams) {
    std::string expression;
    for (const auto& trigram : trigrams) {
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

std::string matchExpression(std::string_view query) {
    return matchExpression(matchTrigrams(query));
}

} // namespace tandle::searchIndex
