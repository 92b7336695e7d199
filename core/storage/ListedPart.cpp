#include "core/storage/ListedPart.h"

#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

#include <array>
#include <string>
#include <string_view>

namespace tandle::searchIndex {

namespace {

// The values a row is indexed by, and where the index keeps what it holds of them: its table of
// values, whose columns c0 to c4 follow the index's own.
constexpr std::array<const char*, 5> indexedColumns = {"text", "ocr_text", "file_name", "file_path",
                                                       "source_app_name"};
constexpr std::array<const char*, 5> heldColumns = {"c0", "c1", "c2", "c3", "c4"};
constexpr const char* heldTable = "items_search_content";

// The byte sizes of one column's values, row by row, through one blob handle moved from row to
// row: it reads the row's header, never the value.
class ValueSizes {
public:
    ValueSizes(sqlite3* db, const char* table, const char* column)
        : db_(db), table_(table), column_(column) {}
    ~ValueSizes() { sqlite3_blob_close(blob_); }
    ValueSizes(const ValueSizes&) = delete;
    ValueSizes& operator=(const ValueSizes&) = delete;

    // The size of the text or blob at `rowid`; nothing when it cannot be read.
    std::optional<std::int64_t> at(std::int64_t rowid) {
        const int result = blob_
                               ? sqlite3_blob_reopen(blob_, rowid)
                               : sqlite3_blob_open(db_, "main", table_, column_, rowid, 0, &blob_);
        if (result != SQLITE_OK) {
            // A handle that failed to move is of no further use.
            sqlite3_blob_close(blob_);
            blob_ = nullptr;
            return std::nullopt;
        }
        return sqlite3_blob_bytes(blob_);
    }

private:
    sqlite3* db_;
    const char* table_;
    const char* column_;
    sqlite3_blob* blob_ = nullptr;
};

std::string measureQuery() {
    std::string sql = "SELECT p.item_rowid";
    for (const char* column : indexedColumns)
        sql += std::string(", typeof(i.") + column + ")";
    for (const char* column : heldColumns)
        sql += std::string(", typeof(h.") + column + ")";
    return sql + " FROM items_search_pending p LEFT JOIN items i ON i.rowid = p.item_rowid " +
           "LEFT JOIN " + heldTable + " h ON h.id = p.item_rowid ORDER BY p.item_rowid LIMIT ?;";
}

bool holdsBytes(sqlite3_stmt* statement, int column) {
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const std::string_view name = type ? type : "";
    return name == "text" || name == "blob";
}

bool runSql(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

std::optional<ListedPart> ListedPart::measure(sqlite3* db, Work limit) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, measureQuery().c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    // One row past the limit tells whether the part is the whole list.
    sqlite3_bind_int64(statement, 1, limit.rows + 1);
    std::array<std::optional<ValueSizes>, indexedColumns.size() + heldColumns.size()> sizes;
    for (std::size_t c = 0; c < indexedColumns.size(); ++c) {
        sizes[c].emplace(db, "items", indexedColumns[c]);
        sizes[indexedColumns.size() + c].emplace(db, heldTable, heldColumns[c]);
    }
    ListedPart part;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        const std::int64_t rowid = sqlite3_column_int64(statement, 0);
        std::int64_t bytes = 0;  // the work
        std::int64_t stored = 0; // the bytes of the row's values, for a long row
        bool isLong = false;
        for (std::size_t c = 0; c < sizes.size(); ++c) {
            if (!holdsBytes(statement, static_cast<int>(c) + 1))
                continue;
            const bool held = c >= indexedColumns.size();
            // A size that cannot be read counts as the whole limit: the row goes alone.
            const std::int64_t size = sizes[c]->at(rowid).value_or(limit.bytes + 1);
            if (!held && size > indexedValueBytes) {
                isLong = true;
                bytes += indexedValueBytes;
            } else {
                bytes += size;
            }
            if (!held)
                stored += size;
        }
        if (part.work.rows > 0 &&
            (part.work.rows >= limit.rows || part.work.bytes + bytes > limit.bytes))
            break;
        if (part.work.rows == 0)
            part.first = rowid;
        part.last = rowid;
        ++part.work.rows;
        part.work.bytes += bytes;
        if (isLong)
            part.longRows.emplace_back(rowid, stored);
    }
    sqlite3_finalize(statement);
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
        return std::nullopt;
    part.whole = stepped == SQLITE_DONE;
    return part;
}

bool ListedPart::index(sqlite3* db) const {
    return empty() || indexListedRows(db, first, last, longRows);
}

CatchUp catchUp(sqlite3* db, Work limit) {
    // Measured and indexed in one transaction, so that the part measured is the part indexed.
    if (!runSql(db, "BEGIN IMMEDIATE;"))
        return CatchUp::failed;
    const auto part = ListedPart::measure(db, limit);
    if (part && !part->fitsWhole(limit)) {
        runSql(db, "ROLLBACK;");
        return CatchUp::tooMuch;
    }
    if (part && part->index(db) && runSql(db, "COMMIT;"))
        return CatchUp::done;
    runSql(db, "ROLLBACK;");
    return CatchUp::failed;
}

} // namespace tandle::searchIndex
