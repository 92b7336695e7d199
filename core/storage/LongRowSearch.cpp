#include "core/storage/LongRowSearch.h"

#include "core/storage/PieceCache.h"
#include "core/support/Unicode.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace tandle {

namespace {

using searchIndex::indexedColumnNames;
constexpr std::size_t longValueCount = 5;

// A value compared without the index is read this much at a time (and the bytes a match from the
// window's end may reach).
constexpr std::int64_t longStreamWindow = 1024 * 1024;

struct OfferedPiece {
    int column = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// Reads and compares one long row's values through a blob handle moved from value to value.
class LongRowReader {
public:
    LongRowReader(sqlite3* db, const PrepareStatement& prepare, const std::string& needle,
                  std::optional<std::int64_t> budget, PieceCache* cache)
        : db_(db), prepare_(prepare), needle_(needle),
          reach_(4 * static_cast<std::int64_t>(unicode::codePointCount(needle)) + 4),
          budget_(budget), cache_(cache) {}
    ~LongRowReader() { sqlite3_blob_close(blob_); }
    LongRowReader(const LongRowReader&) = delete;
    LongRowReader& operator=(const LongRowReader&) = delete;

    // Whether the reads so far have used up the budget.
    bool spentBudget() const { return budget_ && spent_ > *budget_; }

    // The SQLite type of each value of the row; nothing when the row cannot be read.
    std::optional<std::array<int, longValueCount>> types(std::int64_t rowid) {
        auto statement =
            prepare_("SELECT typeof(text), typeof(ocr_text), typeof(file_name), typeof(file_path), "
                     "typeof(source_app_name) FROM items WHERE rowid = ?;");
        if (!statement)
            return std::nullopt;
        statement.bindInt64(1, rowid);
        if (statement.step() != SQLITE_ROW)
            return std::nullopt;
        std::array<int, longValueCount> out{};
        for (std::size_t c = 0; c < longValueCount; ++c) {
            const auto name = statement.text(static_cast<int>(c)).value_or("null");
            out[c] = name == "text"      ? SQLITE_TEXT
                     : name == "blob"    ? SQLITE_BLOB
                     : name == "integer" ? SQLITE_INTEGER
                     : name == "real"    ? SQLITE_FLOAT
                                         : SQLITE_NULL;
        }
        return out;
    }

    // The bytes of a text or blob value; nothing when it cannot be opened.
    std::optional<std::int64_t> size(std::int64_t rowid, int column) {
        if (!open(rowid, column))
            return std::nullopt;
        return sqlite3_blob_bytes(blob_);
    }

    // Whether the value's bytes from `from` to `to` (both moved between two UTF-8 sequences)
    // hold the query; nothing when they cannot be read, or reading them would pass the budget.
    std::optional<bool> windowHolds(std::int64_t rowid, int column, std::int64_t from,
                                    std::int64_t to) {
        if (cache_) {
            if (const auto* kept = cache_->find(rowid, column, from, to))
                return holds(*kept);
        }
        if (!open(rowid, column))
            return std::nullopt;
        to = std::min<std::int64_t>(to, sqlite3_blob_bytes(blob_));
        from = std::min(from, to);
        // The pages before the window are walked through once for each handle.
        const std::int64_t cost = std::max<std::int64_t>(0, from - walked_) / 4 + (to - from);
        if (budget_ && spent_ + cost > *budget_)
            return std::nullopt;
        spent_ += cost - (to - from);
        walked_ = std::max(walked_, to);
        const auto window = searchIndex::readCut(blob_, from, to);
        if (!window)
            return std::nullopt;
        spent_ += static_cast<std::int64_t>(window->second.size());
        const bool found = holds(window->second);
        if (cache_) {
            // Read to the value's end: it holds whatever any later window from here asks for.
            const std::int64_t reached =
                to == sqlite3_blob_bytes(blob_) ? std::numeric_limits<std::int64_t>::max() : to;
            cache_->keep(rowid, column, from, reached, std::move(window->second));
        }
        return found;
    }

    // Whether the value holds the query in a match that begins at byte `from` or past it (moved
    // back between two UTF-8 sequences), read a window at a time.
    std::optional<bool> valueHolds(std::int64_t rowid, int column, std::int64_t from = 0) {
        const auto bytes = size(rowid, column);
        if (!bytes)
            return std::nullopt;
        for (std::int64_t start = from;; start += longStreamWindow) {
            const auto found = windowHolds(rowid, column, start, start + longStreamWindow + reach_);
            if (!found || *found)
                return found;
            if (start + longStreamWindow >= *bytes)
                return false;
        }
    }

    // Whether a number's text holds the query.
    std::optional<bool> numberHolds(std::int64_t rowid, int column) {
        auto statement = prepare_(std::string("SELECT CAST(") + indexedColumnNames[column] +
                                  " AS TEXT) FROM items WHERE rowid = ?;");
        if (!statement)
            return std::nullopt;
        statement.bindInt64(1, rowid);
        if (statement.step() != SQLITE_ROW)
            return std::nullopt;
        return holds(statement.text(0).value_or(""));
    }

    // Where a window over a piece ends: past it as far as a match that begins in it may reach.
    // Kept for the next search, it reaches as far as any query a piece is asked for may, so that
    // the longer query of the next key finds it too.
    std::int64_t pieceEnd(std::int64_t end) const {
        return end + (cache_ ? std::max<std::int64_t>(reach_, searchIndex::pieceOverlap) : reach_);
    }

private:
    bool open(std::int64_t rowid, int column) {
        if (blob_ && rowid == rowid_ && column == column_)
            return true;
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        walked_ = 0;
        rowid_ = rowid;
        column_ = column;
        if (sqlite3_blob_open(db_, "main", "items", indexedColumnNames[column], rowid, 0, &blob_) ==
            SQLITE_OK)
            return true;
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        return false;
    }

    bool holds(std::string_view bytes) {
        folded_.clear();
        unicode::appendFolded(folded_, bytes);
        return folded_.find(needle_) != std::string::npos;
    }

    sqlite3* db_;
    const PrepareStatement& prepare_;
    const std::string& needle_;
    const std::int64_t reach_;
    const std::optional<std::int64_t> budget_;
    PieceCache* cache_;
    sqlite3_blob* blob_ = nullptr;
    std::int64_t rowid_ = 0;
    int column_ = -1;
    std::int64_t walked_ = 0;
    std::int64_t spent_ = 0;
    std::string folded_;
};

// Reads every row of a statement's first column into a set; false when it fails.
bool readRowids(Statement& statement, std::set<std::int64_t>& rows) {
    int stepped = SQLITE_ROW;
    while ((stepped = statement.step()) == SQLITE_ROW)
        rows.insert(statement.int64Value(0));
    return stepped == SQLITE_DONE;
}

// What the row index holds of a long row's values (each folded, a long one's beginning only):
// whether one of them holds the query as the index holds it (a NUL as U+0001 and so on); nothing
// when it cannot be read. Each value holding the query holds it there too.
std::optional<bool> heldValuesHold(const PrepareStatement& prepare, std::int64_t rowid,
                                   const std::string& indexedQuery) {
    auto statement = prepare("SELECT c0, c1, c2, c3, c4 FROM items_search_content WHERE id = ?;");
    if (!statement)
        return std::nullopt;
    statement.bindInt64(1, rowid);
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    for (int column = 0; column < static_cast<int>(longValueCount); ++column)
        if (statement.text(column).value_or("").find(indexedQuery) != std::string::npos)
            return true;
    return false;
}

// Whether a folded query holds nothing the index holds as something else (a NUL, U+0001,
// U+FFFD to U+FFFF): what the index holds of a value then holds it exactly when the value does.
bool asHeld(const std::string& folded) {
    return folded.find('\0') == std::string::npos && folded.find('\x01') == std::string::npos &&
           folded.find("\xEF\xBF\xBD") == std::string::npos &&
           folded.find("\xEF\xBF\xBE") == std::string::npos &&
           folded.find("\xEF\xBF\xBF") == std::string::npos;
}

// The long rows that carry a tag whose name holds the query, read from the tag index's entries
// (a long row's own tag column lies past its long values); nothing when they cannot be read.
std::optional<std::set<std::int64_t>> taggedRows(const PrepareStatement& prepare,
                                                 const std::string& folded,
                                                 searchIndex::RowSet& longRows) {
    auto statement = prepare(
        "SELECT i.rowid FROM items i INDEXED BY idx_items_folder_id JOIN folders f ON f.id = "
        "i.folder_id WHERE i.folder_id IS NOT NULL AND tandle_in_rows(?1, i.rowid) AND "
        "tandle_match(?2, f.name);");
    if (!statement)
        return std::nullopt;
    statement.bindPointer(1, &longRows, searchIndex::rowSetType);
    statement.bindText(2, folded);
    std::set<std::int64_t> rows;
    if (!readRowids(statement, rows))
        return std::nullopt;
    return rows;
}

// The pieces the pieces' index offers for the query, by row, in value and byte order; nothing
// when it cannot be asked.
std::optional<std::map<std::int64_t, std::vector<OfferedPiece>>>
offeredPieces(const PrepareStatement& prepare, const std::string& folded) {
    const std::string asked = searchIndex::pieceQuery(folded);
    const bool narrows = searchIndex::canNarrow(asked);
    if (!narrows) {
        // A connection's own list of the pieces' trigrams, made on a reader's first short query.
        if (auto terms = prepare("CREATE VIRTUAL TABLE IF NOT EXISTS temp.items_search_piece_terms "
                                 "USING fts5vocab(main, items_search_pieces, instance);"))
            terms.step();
    }
    auto statement = prepare(
        narrows ? "SELECT p.item_rowid, p.col, p.piece_start, p.piece_end FROM items_search_pieces "
                  "s CROSS JOIN items_search_piece_at p ON p.id = s.rowid WHERE "
                  "items_search_pieces MATCH ?1 ORDER BY 1, 2, 3;"
                : "SELECT DISTINCT p.item_rowid, p.col, p.piece_start, p.piece_end FROM "
                  "temp.items_search_piece_terms t CROSS JOIN items_search_piece_at p ON p.id = "
                  "t.doc WHERE t.term >= ?1 AND t.term < ?2 ORDER BY 1, 2, 3;");
    if (!statement)
        return std::nullopt;
    if (narrows) {
        statement.bindText(1, searchIndex::matchExpression(asked));
    } else {
        const auto terms = searchIndex::indexedQuery(asked);
        statement.bindText(1, terms);
        statement.bindText(2, searchIndex::termsEnd(terms).value_or(""));
    }
    std::map<std::int64_t, std::vector<OfferedPiece>> pieces;
    int stepped = SQLITE_ROW;
    while ((stepped = statement.step()) == SQLITE_ROW) {
        const int column = statement.intValue(1);
        if (column < 0 || column >= static_cast<int>(longValueCount))
            continue;
        pieces[statement.int64Value(0)].push_back(
            {column, statement.int64Value(2), statement.int64Value(3)});
    }
    if (stepped != SQLITE_DONE)
        return std::nullopt;
    return pieces;
}

} // namespace

std::optional<LongRowDecision> decideLongRows(sqlite3* db, const PrepareStatement& prepare,
                                              const std::string& foldedQuery, bool indexUsable,
                                              std::optional<std::int64_t> budgetBytes,
                                              PieceCache* cache, const LongRowFilter& kept) {
    LongRowDecision decision;
    std::set<std::int64_t> longRows;
    std::set<std::int64_t> tooLongToList; // within the budget: a page listing one walks it all
    // The listing index lists a long row from its id alone.
    bool listedByIndex = false;
    if (budgetBytes) {
        auto listing = prepare("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = "
                               "'idx_items_listing';");
        listedByIndex = listing && listing.step() == SQLITE_ROW;
    }
    {
        auto all = prepare("SELECT item_rowid, bytes FROM items_search_long;");
        if (!all)
            return std::nullopt;
        int stepped = SQLITE_ROW;
        while ((stepped = all.step()) == SQLITE_ROW) {
            longRows.insert(all.int64Value(0));
            // A row's columns past its values are reached through all of their pages.
            if (budgetBytes && !listedByIndex && all.int64Value(1) / 4 > *budgetBytes)
                tooLongToList.insert(all.int64Value(0));
        }
        if (stepped != SQLITE_DONE)
            return std::nullopt;
    }
    if (longRows.empty())
        return decision;
    {
        // A blob handle reads the stored bytes, which are the text only in UTF-8.
        auto encoding = prepare("PRAGMA encoding;");
        if (!encoding || encoding.step() != SQLITE_ROW || encoding.text(0) != "UTF-8")
            return std::nullopt;
    }
    decision.rows.all.rowids.assign(longRows.begin(), longRows.end());
    decision.rows.all.seal();

    const auto tagged = taggedRows(prepare, foldedQuery, decision.rows.all);
    if (!tagged)
        return std::nullopt;
    // The rows whose pieces are not all indexed yet, and where they resume: the value, and the
    // start of its next piece.
    std::map<std::int64_t, std::pair<int, std::int64_t>> piecesOwed;
    bool piecesListed = false;
    if (indexUsable) {
        auto owed = prepare("SELECT item_rowid, col, next_start FROM items_search_piece_pending;");
        int stepped = owed ? SQLITE_ROW : SQLITE_ERROR;
        while (owed && (stepped = owed.step()) == SQLITE_ROW)
            piecesOwed[owed.int64Value(0)] = {owed.intValue(1), owed.int64Value(2)};
        piecesListed = stepped == SQLITE_DONE;
    }
    // Rows changed since the index took them in: their pieces, and what the index holds of
    // their values, describe the value as it was. Only their values answer for them.
    std::set<std::int64_t> changedSince;
    if (piecesListed) {
        auto listed = prepare("SELECT item_rowid FROM items_search_pending;");
        int stepped = listed ? SQLITE_ROW : SQLITE_ERROR;
        while (listed && (stepped = listed.step()) == SQLITE_ROW)
            changedSince.insert(listed.int64Value(0));
        piecesListed = stepped == SQLITE_DONE;
    }
    // Asked once, when a row needs them: a query of one or two code points is offered the pieces
    // of every trigram that begins with it, tens of thousands in a long log.
    std::optional<std::map<std::int64_t, std::vector<OfferedPiece>>> pieces;
    bool piecesAsked = false;
    const auto offered = [&]() {
        if (!piecesAsked) {
            piecesAsked = true;
            pieces = offeredPieces(prepare, foldedQuery);
        }
        return pieces ? &*pieces : nullptr;
    };
    const std::string indexedQuery = searchIndex::indexedQuery(foldedQuery);
    const bool exactlyAsHeld = asHeld(foldedQuery);
    LongRowReader reader(db, prepare, foldedQuery, budgetBytes, cache);
    // Whether the long values of a row whose pieces resume at byte `at` of value `column` hold
    // the query past what its pieces indexed so far cover: a match that begins before `at` lies
    // whole in a piece indexed (as one of the piece query does), so only the value from `at` on,
    // and the long values after it, are read.
    const auto uncoveredHolds = [&](std::int64_t rowid, int column,
                                    std::int64_t at) -> std::optional<bool> {
        for (int c = column; c < static_cast<int>(longValueCount); ++c) {
            const auto bytes = reader.size(rowid, c);
            // NULL, a number: no long value.
            if (!bytes || *bytes <= searchIndex::indexedValueBytes)
                continue;
            const auto holds = reader.valueHolds(rowid, c, c == column ? at : 0);
            if (!holds || *holds)
                return holds;
        }
        return false;
    };
    // Whether the row holds the query in a value; nothing when it cannot be read (or not within
    // the budget).
    const auto decide = [&](std::int64_t rowid) -> std::optional<bool> {
        if (tagged->count(rowid))
            return true;
        const bool indexed = piecesListed && !changedSince.count(rowid);
        std::optional<bool> held;
        if (indexed) {
            // The row's short values, and the beginning of its long ones, are held whole with the
            // row: a match there needs no piece.
            held = heldValuesHold(prepare, rowid, indexedQuery);
            if (held && *held && exactlyAsHeld)
                return true;
        }
        const auto* all = indexed ? offered() : nullptr;
        const bool byPieces = all != nullptr;
        if (byPieces) {
            const auto found = all->find(rowid);
            if (found != all->end()) {
                for (const auto& piece : found->second) {
                    const auto holds = reader.windowHolds(rowid, piece.column, piece.start,
                                                          reader.pieceEnd(piece.end));
                    if (!holds || *holds)
                        return holds;
                }
            }
            if (const auto owed = piecesOwed.find(rowid); owed != piecesOwed.end()) {
                const auto holds = uncoveredHolds(rowid, owed->second.first, owed->second.second);
                if (!holds || *holds)
                    return holds;
            }
            // The row's short values are held whole with the row: compared there, or read only
            // when it holds the query.
            if (held && (!*held || exactlyAsHeld))
                return *held;
        }
        const auto types = reader.types(rowid);
        if (!types)
            return std::nullopt;
        for (int column = 0; column < static_cast<int>(longValueCount); ++column) {
            const int type = (*types)[static_cast<std::size_t>(column)];
            std::optional<bool> holds = false;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                holds = reader.numberHolds(rowid, column);
            } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
                const auto bytes = reader.size(rowid, column);
                if (!bytes)
                    return std::nullopt;
                // A long value is answered for by its pieces when they could be asked (and,
                // while they are indexed, by the part they do not cover yet).
                if (!byPieces || *bytes <= searchIndex::indexedValueBytes)
                    holds = reader.valueHolds(rowid, column);
            }
            if (!holds || *holds)
                return holds;
        }
        return false;
    };
    std::vector<std::int64_t> compareWhole; // rows that could not be read here
    // The newest first: they come first in a page.
    for (auto row = longRows.rbegin(); row != longRows.rend(); ++row) {
        // One the page's filters leave out is not looked at.
        if (kept && !kept(*row).value_or(true))
            continue;
        if (reader.spentBudget()) {
            decision.undecided.rowids.push_back(*row);
            continue;
        }
        const auto holds = decide(*row);
        if (!holds) {
            if (budgetBytes)
                decision.undecided.rowids.push_back(*row);
            else
                compareWhole.push_back(*row);
        } else if (*holds && tooLongToList.count(*row)) {
            decision.undecided.rowids.push_back(*row);
        } else if (*holds) {
            decision.rows.matched.rowids.push_back(*row);
        }
    }
    if (!compareWhole.empty()) {
        // Left to the page's own test, which reads them whole.
        std::set<std::int64_t> kept = std::move(longRows);
        for (const auto row : compareWhole)
            kept.erase(row);
        decision.rows.all.rowids.assign(kept.begin(), kept.end());
        decision.rows.all.seal();
    }
    decision.rows.matched.seal();
    decision.undecided.seal();
    return decision;
}

} // namespace tandle
