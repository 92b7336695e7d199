#include "core/storage/SearchIndexCheck.h"

#include "core/storage/SearchIndex.h"
#include "core/storage/SearchIndexDigest.h"

#include <sqlite3.h>

#include <algorithm>

#include <array>
#include <limits>
#include <string>

namespace tandle {

namespace searchIndex {

namespace {

constexpr std::int64_t pastLastRow = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t checkedValues = 5;
// A long value is read this much at a time.
constexpr std::int64_t checkWindow = 1024 * 1024;

// The rows of a statement in rowid order (its first column), walked beside the others.
class RowWalk {
public:
    RowWalk(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
            at_ = pastLastRow;
            failed_ = true;
            return;
        }
        next();
    }
    ~RowWalk() { sqlite3_finalize(statement_); }
    RowWalk(const RowWalk&) = delete;
    RowWalk& operator=(const RowWalk&) = delete;

    // The rowid of the current row; pastLastRow past the last one.
    std::int64_t at() const { return at_; }
    sqlite3_stmt* row() const { return statement_; }
    void next() {
        if (!statement_ || at_ == pastLastRow)
            return;
        const int stepped = sqlite3_step(statement_);
        if (stepped == SQLITE_ROW) {
            at_ = sqlite3_column_int64(statement_, 0);
            return;
        }
        at_ = pastLastRow;
        failed_ = stepped != SQLITE_DONE;
    }
    // Moves past every row before `rowid`.
    void skipTo(std::int64_t rowid) {
        while (at_ < rowid)
            next();
    }
    bool failed() const { return failed_; }

private:
    sqlite3_stmt* statement_ = nullptr;
    std::int64_t at_ = 0;
    bool failed_ = false;
};

// The digest of a row read whole (none of its values is long): each value as the index holds
// it, and whether one of them is longer than the index holds with its row.
std::pair<std::int64_t, bool> shortRowDigest(sqlite3_stmt* row) {
    RowDigest digest;
    bool isLong = false;
    for (int column = 0; column < static_cast<int>(checkedValues); ++column) {
        if (sqlite3_column_type(row, column + 1) == SQLITE_NULL) {
            digest.add(column, HeldAs::absent, 0);
            continue;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column + 1));
        const auto bytes = sqlite3_column_bytes(row, column + 1);
        isLong = isLong || bytes > indexedValueBytes;
        digest.add(column, HeldAs::whole,
                   digestOf(std::string_view(text ? text : "", static_cast<std::size_t>(bytes))));
    }
    return {digest.value(), isLong};
}

// Feeds bytes `from` to `to` of a value open in `blob` to `digest`, a window at a time.
bool feedValue(sqlite3_blob* blob, std::int64_t from, std::int64_t to, ValueDigest& digest) {
    std::string bytes;
    for (std::int64_t at = from; at < to; at += checkWindow) {
        bytes.resize(static_cast<std::size_t>(std::min(checkWindow, to - at)));
        if (sqlite3_blob_read(blob, bytes.data(), static_cast<int>(bytes.size()),
                              static_cast<int>(at)) != SQLITE_OK)
            return false;
        digest.feed(bytes);
    }
    return true;
}

// Whether a long row agrees with what the index recorded of it: its row entry (`digest`), the
// bytes of its values, the values whose pieces are all indexed (`pieces_digest`), and the value
// they are under way in up to where they resume. `longRow` is the row of items_search_long joined
// with items_search_piece_pending. Nothing when it cannot be read.
std::optional<bool> longRowAgrees(sqlite3* db, std::int64_t rowid, sqlite3_stmt* longRow,
                                  std::int64_t recorded) {
    sqlite3_stmt* types = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT typeof(text), typeof(ocr_text), typeof(file_name), "
                           "typeof(file_path), typeof(source_app_name) FROM items WHERE rowid = ?;",
                           -1, &types, nullptr) != SQLITE_OK) {
        sqlite3_finalize(types);
        return std::nullopt;
    }
    sqlite3_bind_int64(types, 1, rowid);
    const int stepped = sqlite3_step(types);
    std::array<int, checkedValues> typeOf{};
    for (std::size_t c = 0; stepped == SQLITE_ROW && c < checkedValues; ++c) {
        const auto* name =
            reinterpret_cast<const char*>(sqlite3_column_text(types, static_cast<int>(c)));
        const std::string_view type = name ? name : "null";
        typeOf[c] = type == "text"      ? SQLITE_TEXT
                    : type == "blob"    ? SQLITE_BLOB
                    : type == "integer" ? SQLITE_INTEGER
                    : type == "real"    ? SQLITE_FLOAT
                                        : SQLITE_NULL;
    }
    sqlite3_finalize(types);
    if (stepped == SQLITE_DONE)
        return false; // held as long, and gone
    if (stepped != SQLITE_ROW)
        return std::nullopt;

    std::array<HeldValue, checkedValues> values;
    std::int64_t bytes = 0;
    bool anyLong = false;
    for (std::size_t c = 0; c < checkedValues; ++c) {
        auto value = readHeldValue(db, rowid, static_cast<int>(c), typeOf[c]);
        if (!value)
            return std::nullopt;
        values[c] = std::move(*value);
        if (values[c].type == SQLITE_TEXT || values[c].type == SQLITE_BLOB)
            bytes += values[c].bytes;
        anyLong = anyLong || values[c].isLong();
    }
    if (!anyLong || heldDigest(values) != recorded || sqlite3_column_int64(longRow, 1) != bytes)
        return false;

    // Where the pieces resume: none are owed when the row is not listed for them.
    const bool owed = sqlite3_column_type(longRow, 3) != SQLITE_NULL;
    const int columns = static_cast<int>(checkedValues);
    const int resumeColumn = owed ? sqlite3_column_int(longRow, 3) : columns;
    const std::int64_t resumeAt = owed ? sqlite3_column_int64(longRow, 4) : 0;
    const auto stream = static_cast<std::uint64_t>(sqlite3_column_int64(longRow, 5));
    std::int64_t pieces = 0;
    for (int column = 0; column < std::min(resumeColumn + 1, columns); ++column) {
        const auto& value = values[static_cast<std::size_t>(column)];
        if (!value.isLong())
            continue;
        sqlite3_blob* blob = nullptr;
        if (sqlite3_blob_open(db, "main", "items", indexedColumnNames[column], rowid, 0, &blob) !=
            SQLITE_OK) {
            sqlite3_blob_close(blob);
            return std::nullopt;
        }
        ValueDigest digest;
        const bool under = column == resumeColumn;
        const bool read =
            feedValue(blob, 0, under ? std::min(resumeAt, value.bytes) : value.bytes, digest);
        sqlite3_blob_close(blob);
        if (!read)
            return std::nullopt;
        if (under)
            return digest.state() == stream && sqlite3_column_int64(longRow, 2) == pieces;
        pieces = addPieces(pieces, column, digest.finish());
    }
    // Resuming at a value that is not long: only ever at its start.
    return sqlite3_column_int64(longRow, 2) == pieces && (!owed || (resumeAt == 0 && stream == 0));
}

} // namespace

std::optional<bool> describesRows(sqlite3* db) {
    if (sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<bool> describes = true;
    {
        // Every row once, in rowid order, beside the index's records of them in the same order.
        RowWalk rows(db,
                     "SELECT rowid, text, ocr_text, file_name, file_path, source_app_name FROM "
                     "items WHERE rowid NOT IN (SELECT item_rowid FROM items_search_long) ORDER "
                     "BY rowid;");
        RowWalk longRows(db,
                         "SELECT l.item_rowid, l.bytes, l.pieces_digest, p.col, p.next_start, "
                         "p.stream FROM items_search_long l LEFT JOIN items_search_piece_pending "
                         "p ON p.item_rowid = l.item_rowid ORDER BY l.item_rowid;");
        RowWalk digests(db,
                        "SELECT item_rowid, digest FROM items_search_digest ORDER BY item_rowid;");
        RowWalk listed(db, "SELECT item_rowid FROM items_search_pending ORDER BY item_rowid;");
        while (describes && *describes) {
            const std::int64_t rowid = std::min({rows.at(), longRows.at(), digests.at()});
            if (rowid == pastLastRow)
                break;
            listed.skipTo(rowid);
            const bool recorded = digests.at() == rowid;
            const std::int64_t digest =
                recorded ? sqlite3_column_int64(digests.row(), 1) : std::int64_t{0};
            // A listed row is indexed again before the index answers: whatever it held of it.
            if (listed.at() != rowid) {
                if (rows.at() == rowid) {
                    const auto [current, isLong] = shortRowDigest(rows.row());
                    describes = recorded && !isLong && current == digest;
                } else if (longRows.at() == rowid) {
                    describes = recorded ? longRowAgrees(db, rowid, longRows.row(), digest)
                                         : std::optional<bool>(false);
                } else {
                    describes = false; // held, and gone
                }
            }
            if (rows.at() == rowid)
                rows.next();
            if (longRows.at() == rowid)
                longRows.next();
            if (recorded)
                digests.next();
        }
        if (rows.failed() || longRows.failed() || digests.failed() || listed.failed())
            describes = std::nullopt;
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return describes;
}

} // namespace searchIndex

SearchIndexVerdict SearchIndexCheck::run() {
    sqlite3* db = connection_.open(SQLITE_OPEN_READONLY);
    if (!db)
        return SearchIndexVerdict::undecided;
    // The program's own writes only delay the first read.
    sqlite3_busy_timeout(db, 1000);
    const auto describes = searchIndex::describesRows(db);
    // An interrupted comparison ends with an error that says nothing of the index.
    if (connection_.close() || !describes)
        return SearchIndexVerdict::undecided;
    return *describes ? SearchIndexVerdict::describesRows : SearchIndexVerdict::differs;
}

} // namespace tandle
