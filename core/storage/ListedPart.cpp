#include "core/storage/ListedPart.h"

#include "core/storage/BorrowedStatements.h"
#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <functional>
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

// Made once: the statement is looked up by its text at every part.
const std::string& measureQuery() {
    static const std::string query = [] {
        std::string sql = "SELECT p.item_rowid";
        for (const char* column : indexedColumns)
            sql += std::string(", typeof(i.") + column + ")";
        for (const char* column : heldColumns)
            sql += std::string(", typeof(h.") + column + ")";
        return sql + " FROM items_search_pending p LEFT JOIN items i ON i.rowid = p.item_rowid " +
               "LEFT JOIN " + heldTable +
               " h ON h.id = p.item_rowid ORDER BY p.item_rowid LIMIT ?;";
    }();
    return query;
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

std::optional<ListedPart> ListedPart::measure(sqlite3* db, Work limit, StatementCache* statements) {
    BorrowedStatements s(db, statements);
    auto* statement = s.prepare(measureQuery());
    if (!statement)
        return std::nullopt;
    // One row past the limit tells whether the part is the whole list.
    sqlite3_bind_int64(statement, 1, limit.rows + 1);
    std::array<std::optional<ValueSizes>, indexedColumns.size() + heldColumns.size()> sizes;
    for (std::size_t c = 0; c < indexedColumns.size(); ++c) {
        sizes[c].emplace(db, "items", indexedColumns[c]);
        sizes[indexedColumns.size() + c].emplace(db, heldTable, heldColumns[c]);
    }
    ListedPart part;
    // The byte sizes of each long row's values in the part.
    std::vector<std::pair<std::int64_t, std::array<std::int64_t, 5>>> longValues;
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        const std::int64_t rowid = sqlite3_column_int64(statement, 0);
        std::int64_t bytes = 0;  // the work
        std::int64_t stored = 0; // the bytes of the row's values, for a long row
        std::array<std::int64_t, 5> valueBytes{};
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
            if (!held) {
                stored += size;
                valueBytes[c] = size;
            }
        }
        if (part.work.rows > 0 &&
            (part.work.rows >= limit.rows || part.work.bytes + bytes > limit.bytes))
            break;
        if (part.work.rows == 0)
            part.first = rowid;
        part.last = rowid;
        ++part.work.rows;
        part.work.bytes += bytes;
        if (isLong) {
            part.longRows.emplace_back(rowid, stored);
            longValues.emplace_back(rowid, valueBytes);
        }
    }
    // Kept for the next part: its read of the list ends here.
    sqlite3_reset(statement);
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
        return std::nullopt;
    const bool rowsWhole = stepped == SQLITE_DONE;
    part.rowsWhole = rowsWhole;
    const auto wornOut = piecesWornOut(db, statements);
    if (!wornOut)
        return std::nullopt;
    if (*wornOut) {
        // The part's rows, and no piece: the long values are all listed for pieces again.
        part.renewsPieces = true;
        auto* longLeft = s.prepare("SELECT 1 FROM items_search_long WHERE item_rowid NOT IN "
                                   "(SELECT item_rowid FROM items_search_pending) LIMIT 1;");
        if (!longLeft)
            return std::nullopt;
        const int found = sqlite3_step(longLeft);
        sqlite3_reset(longLeft);
        if (found != SQLITE_ROW && found != SQLITE_DONE)
            return std::nullopt;
        part.whole = rowsWhole && longValues.empty() && found == SQLITE_DONE;
        return part;
    }
    // Pieces while the limit lasts: first those of the part's long rows (listed for pieces anew
    // when the part is indexed), then those listed before, where they resume.
    bool morePieces = false;
    // `sizeOf(c)` gives the bytes of value c, asked only from the value the row resumes at on:
    // a value past a long one is reached through all of the long one's pages.
    const auto plan = [&](std::int64_t rowid, const std::function<std::int64_t(int)>& sizeOf,
                          int column, std::int64_t start) {
        for (; column < static_cast<int>(indexedColumns.size()); ++column, start = 0) {
            const auto size = sizeOf(column);
            if (size <= indexedValueBytes)
                continue;
            for (; start < size; start += pieceStep) {
                const std::int64_t bytes = std::min(pieceStep + pieceOverlap, size - start);
                const std::int64_t allowed =
                    part.work.rows > 0 || limit.pieceBytes == 0 ? limit.bytes : limit.pieceBytes;
                if ((part.work.rows > 0 || !part.pieces.empty()) &&
                    part.work.bytes + bytes > allowed) {
                    part.resume.push_back({rowid, std::make_pair(column, start)});
                    return false;
                }
                part.pieces.push_back({rowid, column, start, size});
                part.work.bytes += bytes;
                if (isLastPiece(start, size))
                    break;
            }
        }
        part.resume.push_back({rowid, std::nullopt});
        return true;
    };
    for (const auto& [rowid, sizes] : longValues)
        if (!plan(
                rowid, [&sizes = sizes](int c) { return sizes[static_cast<std::size_t>(c)]; }, 0,
                0)) {
            morePieces = true;
            break;
        }
    if (!morePieces) {
        // A listed row is listed for pieces anew when it is indexed: not resumed before.
        auto* owed = s.prepare("SELECT item_rowid, col, next_start FROM items_search_piece_pending "
                               "WHERE item_rowid NOT IN (SELECT item_rowid FROM "
                               "items_search_pending) ORDER BY item_rowid;");
        if (!owed)
            return std::nullopt;
        std::array<std::optional<ValueSizes>, indexedColumns.size()> values;
        for (std::size_t c = 0; c < indexedColumns.size(); ++c)
            values[c].emplace(db, "items", indexedColumns[c]);
        int owedStep = SQLITE_ROW;
        while ((owedStep = sqlite3_step(owed)) == SQLITE_ROW) {
            const std::int64_t rowid = sqlite3_column_int64(owed, 0);
            // NULL, a number, or no row: nothing to index in pieces.
            const auto sizeOf = [&](int c) {
                return values[static_cast<std::size_t>(c)]->at(rowid).value_or(0);
            };
            if (!plan(rowid, sizeOf, sqlite3_column_int(owed, 1), sqlite3_column_int64(owed, 2))) {
                morePieces = true;
                break;
            }
        }
        sqlite3_reset(owed);
        if (owedStep != SQLITE_ROW && owedStep != SQLITE_DONE)
            return std::nullopt;
    }
    part.whole = rowsWhole && !morePieces;
    return part;
}

bool ListedPart::index(sqlite3* db, PieceWindow* window, StatementCache* statements) const {
    if (renewsPieces && !renewPieces(db))
        return false;
    return (work.rows == 0 || indexListedRows(db, first, last, longRows, statements)) &&
           indexPieces(db, pieces, resume, window, statements);
}

CatchUp catchUp(sqlite3* db, Work limit, StatementCache* statements) {
    // Measured and indexed in one transaction, so that the part measured is the part indexed.
    if (!runSql(db, "BEGIN IMMEDIATE;"))
        return CatchUp::failed;
    const auto part = ListedPart::measure(db, limit, statements);
    if (part && !part->fitsRows(limit)) {
        runSql(db, "ROLLBACK;");
        return CatchUp::tooMuch;
    }
    if (part && part->index(db, nullptr, statements) && runSql(db, "COMMIT;"))
        return part->whole ? CatchUp::done : CatchUp::piecesOwed;
    runSql(db, "ROLLBACK;");
    return CatchUp::failed;
}

} // namespace tandle::searchIndex
