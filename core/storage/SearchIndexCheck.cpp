#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tandle::searchIndex {

namespace {

// The rows whose values are compared with what the index holds of them: spread evenly over the
// rowids, and the highest rowids and newest rows besides. A copy that numbers its rows anew
// moves every row past the first gap, so a few rows spread over them find it; comparing them
// costs about a millisecond whatever the size of the history.
constexpr int spreadRows = 16;
constexpr int endRows = 4;

constexpr std::array<const char*, 5> checkedColumns = {"text", "ocr_text", "file_name", "file_path",
                                                       "source_app_name"};

// A statement finalized when it goes out of scope.
class CheckStatement {
public:
    CheckStatement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
    }
    ~CheckStatement() { sqlite3_finalize(statement_); }
    CheckStatement(const CheckStatement&) = delete;
    CheckStatement& operator=(const CheckStatement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

    // Steps once with `rowid` bound to ?1, after a reset.
    int step(std::int64_t rowid) {
        sqlite3_reset(statement_);
        sqlite3_bind_int64(statement_, 1, rowid);
        return sqlite3_step(statement_);
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// As many rows as the index holds by its own count, and the same highest rowid: cheap, and
// enough for a copy that dropped rows or keeps rows past the last one.
std::optional<bool> countsAgree(sqlite3* db) {
    // count(*) reads the smallest index of `items`; the highest rowids are found at once.
    CheckStatement statement(db, "SELECT (SELECT indexed_rows FROM items_search_state) = "
                                 "(SELECT count(*) FROM items) AND (SELECT max(id) FROM "
                                 "items_search_content) IS (SELECT max(rowid) FROM items);");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW ||
        sqlite3_column_type(statement.get(), 0) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int(statement.get(), 0) != 0;
}

// Appends the rowids of every row `statement` gives (its first column).
bool collect(CheckStatement& statement, std::int64_t bound, std::vector<std::int64_t>& rowids) {
    if (!statement)
        return false;
    int stepped = statement.step(bound);
    for (; stepped == SQLITE_ROW; stepped = sqlite3_step(statement.get()))
        rowids.push_back(sqlite3_column_int64(statement.get(), 0));
    return stepped == SQLITE_DONE;
}

// The rowids compared, each found by a seek: nothing is read of the rows' values.
std::optional<std::vector<std::int64_t>> sampledRowids(sqlite3* db) {
    std::vector<std::int64_t> rowids;
    CheckStatement ends(db, "SELECT rowid FROM (SELECT rowid FROM items ORDER BY rowid DESC "
                            "LIMIT ?1) UNION ALL SELECT rowid FROM (SELECT rowid FROM items "
                            "ORDER BY created_at DESC, id DESC LIMIT ?1);");
    if (!collect(ends, endRows, rowids))
        return std::nullopt;
    CheckStatement range(db,
                         "SELECT (SELECT min(rowid) FROM items), (SELECT max(rowid) FROM items);");
    if (!range || range.step(1) != SQLITE_ROW)
        return std::nullopt;
    if (sqlite3_column_type(range.get(), 0) != SQLITE_NULL) {
        const std::int64_t lowest = sqlite3_column_int64(range.get(), 0);
        const auto span = static_cast<std::uint64_t>(sqlite3_column_int64(range.get(), 1)) -
                          static_cast<std::uint64_t>(lowest);
        CheckStatement atOrPast(
            db, "SELECT rowid FROM items WHERE rowid >= ?1 ORDER BY rowid LIMIT 1;");
        for (int i = 0; i < spreadRows; ++i) {
            const auto offset =
                static_cast<std::uint64_t>(static_cast<long double>(span) * i / (spreadRows - 1));
            const auto target =
                static_cast<std::int64_t>(static_cast<std::uint64_t>(lowest) + offset);
            if (!collect(atOrPast, target, rowids))
                return std::nullopt;
        }
    }
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    return rowids;
}

// The size of a text or blob value, read through a blob handle: from the row's header, without
// the value.
std::optional<std::int64_t> storedBytes(sqlite3* db, std::int64_t rowid, const char* column) {
    sqlite3_blob* blob = nullptr;
    std::optional<std::int64_t> bytes;
    if (sqlite3_blob_open(db, "main", "items", column, rowid, 0, &blob) == SQLITE_OK)
        bytes = sqlite3_blob_bytes(blob);
    sqlite3_blob_close(blob);
    return bytes;
}

// The statements that compare one row.
struct RowStatements {
    // The values' types (from the header), whether the row is listed, whether the index holds
    // it, and the bytes it lists the row with as long (NULL when it does not).
    CheckStatement shape;
    // Whether each value the index holds of a row without a long value is what indexing the
    // row's value gives.
    CheckStatement values;
};

std::string shapeQuery() {
    std::string sql = "SELECT ";
    for (const char* column : checkedColumns)
        sql += std::string("typeof(") + column + "), ";
    return sql + "EXISTS (SELECT 1 FROM items_search_pending WHERE item_rowid = ?1), "
                 "EXISTS (SELECT 1 FROM items_search_content WHERE id = ?1), "
                 "(SELECT bytes FROM items_search_long WHERE item_rowid = ?1) "
                 "FROM items WHERE rowid = ?1;";
}

std::string valuesQuery() {
    std::string sql = "SELECT ";
    for (std::size_t c = 0; c < checkedColumns.size(); ++c)
        sql += std::string(c ? " AND " : "") + "tandle_index_text(i." + checkedColumns[c] +
               ") IS h.c" + std::to_string(c);
    return sql + " FROM items i, items_search_content h WHERE i.rowid = ?1 AND h.id = ?1;";
}

// Whether the index holds the row as indexing it now would: a row without a long value by each
// value as the index holds it (indexedText), a long one by being listed long with the bytes of
// its values (whose size is read, never the values). A listed row agrees: it is indexed again
// before a search. Nothing when it cannot be read.
std::optional<bool> rowAgrees(sqlite3* db, RowStatements& s, std::int64_t rowid) {
    const int stepped = s.shape.step(rowid);
    if (stepped == SQLITE_DONE)
        return true; // gone since it was chosen
    if (stepped != SQLITE_ROW)
        return std::nullopt;
    sqlite3_stmt* shape = s.shape.get();
    const int columns = static_cast<int>(checkedColumns.size());
    if (sqlite3_column_int(shape, columns) != 0)
        return true;
    if (sqlite3_column_int(shape, columns + 1) == 0)
        return false;
    const bool listedLong = sqlite3_column_type(shape, columns + 2) != SQLITE_NULL;
    const std::int64_t listedBytes = sqlite3_column_int64(shape, columns + 2);
    std::int64_t bytes = 0;
    bool isLong = false;
    for (int c = 0; c < columns; ++c) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(shape, c));
        const std::string_view name = type ? type : "";
        if (name != "text" && name != "blob")
            continue;
        const auto size = storedBytes(db, rowid, checkedColumns[static_cast<std::size_t>(c)]);
        if (!size)
            return std::nullopt;
        bytes += *size;
        isLong = isLong || *size > indexedValueBytes;
    }
    sqlite3_reset(shape);
    if (isLong)
        return listedLong && listedBytes == bytes;
    if (listedLong)
        return false;
    const int compared = s.values.step(rowid);
    if (compared != SQLITE_ROW)
        return std::nullopt;
    const bool agrees = sqlite3_column_int(s.values.get(), 0) != 0;
    sqlite3_reset(s.values.get());
    return agrees;
}

} // namespace

std::optional<bool> describesRows(sqlite3* db) {
    const auto counted = countsAgree(db);
    if (!counted || !*counted)
        return counted;
    const auto rowids = sampledRowids(db);
    if (!rowids)
        return std::nullopt;
    RowStatements statements{{db, shapeQuery()}, {db, valuesQuery()}};
    if (!statements.shape || !statements.values)
        return std::nullopt;
    for (const auto rowid : *rowids) {
        const auto agrees = rowAgrees(db, statements, rowid);
        if (!agrees || !*agrees)
            return agrees;
    }
    return true;
}

} // namespace tandle::searchIndex
