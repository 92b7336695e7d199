#pragma once

#include "core/storage/SearchIndex.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace tandle {
class StatementCache;
}

namespace tandle::searchIndex {

// What indexing rows again costs: how many, and the bytes of their values read and written
// (what the index takes of what the rows hold now, at most indexedValueBytes of a value, and
// what it held of them before).
struct Work {
    std::int64_t rows = 0;
    std::int64_t bytes = 0;
    // The bytes of long values' pieces a part may take when it holds nothing else; 0: `bytes`.
    // Reaching a piece deep in a long value costs a walk through the value's pages before it,
    // so a build apart takes many at once.
    std::int64_t pieceBytes = 0;
};

// What the writer's connection indexes at once (about a tenth of a second): at an opening and
// at the end of a batch. A list that needs more is left to the writer's upkeep, a part of
// upkeepPart at a time.
inline constexpr Work catchUpLimit{2000, 512 * 1024};
// One part of the writer's upkeep: the rows, or the bytes of text, or of long values' pieces
// (which cost a walk through the value's pages up to them, so more are taken at once).
inline constexpr Work upkeepPart{50, 32 * 1024, 128 * 1024};

// The first rows the search index lists (see SearchIndex.h), lowest rowid first: as many as fit
// in a limit, and at least one whatever its size (which the index's bound on a value keeps small);
// then, within what is left of the limit, the next pieces of long values, those of the part's own
// long rows first, at least one when the part holds no row.
struct ListedPart {
    std::int64_t first = 0; // rowids: every listed row from first to last is in the part
    std::int64_t last = 0;
    Work work;
    bool whole = false;     // no row and no piece is listed past it
    bool rowsWhole = false; // no row is listed past it
    // The rows of the part with a value longer than indexedValueBytes, and their values' bytes.
    std::vector<std::pair<std::int64_t, std::int64_t>> longRows;
    std::vector<PlannedPiece> pieces;
    std::vector<PieceResume> resume;
    // So many pieces are forgotten that all are indexed anew: this part forgets them and lists
    // the long values again, and indexes no piece.
    bool renewsPieces = false;

    // Measured from the rows' headers, within the caller's transaction: no value is read, so a
    // row of 50 MB costs what a short one does. Nothing when the list cannot be read.
    // `statements`, here and below: the connection's cache, which keeps the statements prepared
    // for the next part (see indexListedRows).
    static std::optional<ListedPart> measure(sqlite3* db, Work limit,
                                             StatementCache* statements = nullptr);

    // Whether the part is every listed row and piece and within `limit`.
    bool fitsWhole(Work limit) const { return whole && work.bytes <= limit.bytes; }
    // Whether the part is every listed row (pieces may be left) and within `limit`.
    bool fitsRows(Work limit) const { return rowsWhole && work.bytes <= limit.bytes; }
    bool empty() const { return work.rows == 0 && pieces.empty() && !renewsPieces; }

    // Indexes the part's rows again and takes them off the list, within the caller's
    // transaction; false (its rows left listed) on a failure. `window`: see indexPieces.
    bool index(sqlite3* db, PieceWindow* window = nullptr,
               StatementCache* statements = nullptr) const;
};

enum class CatchUp {
    done,       // nothing is listed any more
    piecesOwed, // no row is listed any more; pieces of long values are, for a build apart
    tooMuch,    // the listed rows need more than the limit: nothing was done
    failed,     // nothing was done
};

// Indexes every listed row, and the pieces that fit, in a transaction of its own when the rows
// fit in `limit`.
CatchUp catchUp(sqlite3* db, Work limit, StatementCache* statements = nullptr);

} // namespace tandle::searchIndex
