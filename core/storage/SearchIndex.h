#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_blob;

namespace tandle {
class StatementCache;
}

namespace tandle::searchIndex {

// A trigram index of the searched item values (text, OCR text, file name and path, source
// application name). It only narrows the rows a search compares: every row it offers is still
// tested with the exact condition, so an index that offers too much never changes a result. It
// holds the values case-folded, as the exact condition compares them, so it never leaves out a
// row that condition would keep.
//
// The program writes the index rows itself. Triggers in plain SQL list every row inserted,
// changed, renumbered or deleted in `items_search_pending`, whoever changed it (the file stays
// open to any SQLite tool: nothing in it calls a function of ours); indexListedRows indexes the
// listed rows again and takes them off the list, and keeps a digest of what it took of each row
// (SearchIndexDigest.h). The index answers for a search once the list is empty and it is known
// to describe the file's rows: made by the program, or compared with every row since the file
// may have been changed behind its back (SearchIndexCheck.h).
//
// A value is indexed with its row by at most its first indexedValueBytes bytes, so that no row
// costs more than that to index or to take out. A row with a longer value is listed in
// `items_search_long` with the bytes of its values, and each such value is indexed whole apart,
// in overlapping pieces (`items_search_pieces`, where `items_search_piece_at` tells which bytes
// of which value each piece holds): a search compares only the pieces the index offers, a few
// kilobytes each, instead of the whole value. Pieces still owed are listed with where they
// resume in `items_search_piece_pending`, so a value of any size is indexed a part at a time;
// the index answers for the rows meanwhile, and a search compares a long row whose pieces are
// owed whole, a window at a time.

// The most of one value the index holds with its row (what indexing a row and taking it out
// cost).
inline constexpr std::int64_t indexedValueBytes = 64 * 1024;
// A long value's pieces: one starts every pieceStep bytes and reaches pieceOverlap bytes into
// the next, so that a match of up to pieceQueryCodePoints code points (4 bytes at most each, and
// a cut moved back by up to 3 bytes to fall between two UTF-8 sequences) lies whole in one piece.
inline constexpr std::int64_t pieceStep = 16 * 1024;
inline constexpr std::int64_t pieceOverlap = 4 * 1024;
inline constexpr std::size_t pieceQueryCodePoints = (pieceOverlap - 3) / 4;
// The pieces' index keeps no copy of them, so a piece cannot be taken out: a piece of a value
// changed or gone is only forgotten (its entry in `items_search_piece_at` deleted). When more
// pieces are forgotten than this beyond those in use, the pieces are indexed anew.
inline constexpr std::int64_t forgottenPiecesAllowed = 2048;

// The columns of `items` the index holds, in its order.
extern const char* const indexedColumnNames[5];

// Where a cut at byte `at` of `bytes` falls between two UTF-8 sequences (or invalid bytes): moved
// back over at most 3 continuation bytes. Folding the two sides apart gives what folding the
// whole gives.
std::size_t sequenceCut(std::string_view bytes, std::size_t at);
// Bytes `from` to `to` of the value open in `blob`, both moved to sequenceCut (`to` past the
// end: to the end), and where they start; nothing when they cannot be read.
std::optional<std::pair<std::int64_t, std::string>> readCut(sqlite3_blob* blob, std::int64_t from,
                                                            std::int64_t to);

// The SQL functions the index and the search use; needed on every connection that indexes rows
// or searches:
//   tandle_fold(x): Unicode simple case folding of a text (NULL stays NULL);
//   tandle_index_text(x): the value as the index is given it (indexedText, then
//   distinctTrigrams; NULL stays NULL);
//   tandle_match(q, v1, ...): 1 when the folded q occurs in a folded value (NULLs are skipped);
//   tandle_in_rows(rows, r): 1 when rowid r is in `rows`, a RowSet bound as a pointer of type
//   rowSetType (0 when none is bound);
//   tandle_rows(rows): the table of a bound RowSet's rowids (see RowSetTable.h);
//   tandle_long_row(rows, r): for a LongRows bound as a pointer of type longRowsType, 0 when
//   rowid r is not long (or none is bound), 2 when it is long and holds the query, else 1.
bool registerFunctions(sqlite3* db);

// Makes the index table, the list, the long rows, the digests, the index's row count and the
// triggers when missing or made by an older version (whose index is made anew: it may hold whole
// values of any size, text after a NUL left out, and no digests), and the connection's list of
// the index's trigrams. A new index is empty, with every row listed; `madeAnew`, when given, tells
// whether it was made so. False when they cannot be made (searches then compare every row).
bool prepare(sqlite3* db, bool* madeAnew = nullptr);
// Makes the connection's list of the index's trigrams alone, which the queries of one or two
// code points read: for a connection that only searches (prepare makes it too). Nothing is
// written to the file, so a read-only connection can make it.
bool prepareTerms(sqlite3* db);
// Whether the file holds an index that prepare makes anew (of an earlier format), read without
// writing.
bool isOfEarlierFormat(sqlite3* db);
// Whether the file holds the index as prepare makes it (which it then keeps as it is).
bool isCurrent(sqlite3* db);
// Makes the index anew, empty, with every row listed, within the caller's transaction; false
// (nothing changed) on a failure.
bool remake(sqlite3* db);

// How many rows are listed, counting up to `atMost`; -1 when the list cannot be read.
std::int64_t listedRowCount(sqlite3* db, std::int64_t atMost);
// Indexes again the listed rows whose rowids are from `first` to `last` and takes them off the
// list, within the caller's transaction; false on a failure (the rows stay listed). `longRows`
// are those among them with a value longer than indexedValueBytes, with the bytes of their
// values; ListedPart.h tells which rows to take at once and which are long. `statements`, here
// and below, when given, is the connection's cache, which keeps the statements prepared for the
// next call; without one, each call prepares its own.
bool indexListedRows(sqlite3* db, std::int64_t first, std::int64_t last,
                     const std::vector<std::pair<std::int64_t, std::int64_t>>& longRows,
                     StatementCache* statements = nullptr);
// A piece of a long value to index: value `column` (of text, ocr_text, file_name, file_path,
// source_app_name) of row `rowid`, `valueBytes` long, from byte `start` (a multiple of
// pieceStep) to pieceStep + pieceOverlap past it (or the value's end), both moved to
// sequenceCut.
struct PlannedPiece {
    std::int64_t rowid = 0;
    int column = 0;
    std::int64_t start = 0;
    std::int64_t valueBytes = 0;
};
// The bytes of one long value the writer reads its pieces from, kept from one part to the next:
// reaching bytes deep in a value walks through every page of the value before them (a 50 MB
// value, twelve thousand page reads), so a window of many pieces is read with one walk. A value
// changed or gone is listed for the index, and its pieces begin again from its first byte, where
// the window is read anew.
class PieceWindow {
public:
    static constexpr std::int64_t windowBytes = 8 * 1024 * 1024;

    // Bytes `from` to `to` of value `column` of row `rowid`, `valueBytes` long (`to` no further
    // than that), read through `blob` (the value's handle) when the window does not hold them;
    // nothing when they cannot be read. Valid until the next call.
    std::optional<std::string_view> read(sqlite3_blob* blob, std::int64_t rowid, int column,
                                         std::int64_t valueBytes, std::int64_t from,
                                         std::int64_t to);
    // Lets the value go (its last piece is indexed, or it is to be read anew).
    void forget();

private:
    std::int64_t rowid_ = 0;
    int column_ = -1;
    std::int64_t valueBytes_ = 0;
    std::int64_t start_ = 0;
    std::string bytes_;
};

// Where a row's pieces resume after a part (the value and the start of its next piece); none
// when they are all indexed.
struct PieceResume {
    std::int64_t rowid = 0;
    std::optional<std::pair<int, std::int64_t>> next;
};
// The pieces a value of `valueBytes` bytes ends with: whether the piece from `start` reaches its
// end.
bool isLastPiece(std::int64_t start, std::int64_t valueBytes);
// Indexes the pieces and records where their rows resume, with the digests of the values they
// cover (SearchIndexDigest.h), within the caller's transaction; false on a failure. `window`,
// when given, keeps what was read for the next part (the writer's own, between its parts).
bool indexPieces(sqlite3* db, const std::vector<PlannedPiece>& pieces,
                 const std::vector<PieceResume>& resume, PieceWindow* window = nullptr,
                 StatementCache* statements = nullptr);
// Whether so many pieces are forgotten that they are to be indexed anew; nothing when it cannot
// be read.
std::optional<bool> piecesWornOut(sqlite3* db, StatementCache* statements = nullptr);
// Forgets every piece and lists every long row's values for pieces again, within the caller's
// transaction; false on a failure.
bool renewPieces(sqlite3* db);

// Empties the index and its list within the caller's transaction, for a table `items` just
// emptied: at once, where indexing the deleted rows one by one takes seconds. False (nothing
// changed) on a failure.
bool clear(sqlite3* db);

// A value as the index holds it: case-folded, a NUL (where the trigram tokenizer would stop)
// replaced by U+0001, U+FFFE and U+FFFF replaced by U+FFFD (as the tokenizer reads them), and two
// U+0001 added, so that every code point of a value begins a trigram (a value of one or two code
// points gets one too). A query of one or two code points is then found among the trigrams that
// begin with it. The padding only adds trigrams, and only a query holding U+0001 or a NUL asks
// for one of them.
std::string indexedText(std::string_view value);

// The search text as it is compared: trimmed, then case-folded.
std::string foldedQuery(std::string_view query);
// A folded query as the index's trigrams hold it (a NUL as U+0001, U+FFFE and U+FFFF as U+FFFD).
std::string indexedQuery(std::string_view foldedQuery);
// The first pieceQueryCodePoints code points of a folded query: what a long value's pieces are
// asked for (every match of the query begins with a match of it, which lies whole in a piece).
std::string pieceQuery(std::string_view foldedQuery);
// Whether the query's trigrams can narrow a search (three code points or more); a shorter
// query is narrowed by the trigrams that begin with it.
bool canNarrow(std::string_view foldedQuery);
// The least text above every text that begins with `prefix` (bytewise); none when there is no
// such text. The rows of a query of one or two code points are those of the index's trigrams
// from the query up to this.
std::optional<std::string> termsEnd(std::string_view prefix);
// The MATCH expression for a folded query: every trigram of it must be in the row, or, for a
// query of more than maxQueryTrigrams trigrams, that many of them spread over it.
inline constexpr std::size_t maxQueryTrigrams = 6;
std::string matchExpression(std::string_view foldedQuery);
// The trigrams that expression asks for, in its order (as the index holds them), and the
// expression that asks for these.
std::vector<std::string> matchTrigrams(std::string_view foldedQuery);
std::string matchExpression(const std::vector<std::string>& trigrams);
// A search within the main thread's budget asks the index for the rows of one trigram of the
// query, one that at most this many rows hold: FTS5 finds the rows that several trigrams share
// inside one step of a statement, which SQLite's progress handler cannot end, for as long as
// finding them takes (tens of milliseconds at a million items when they share none).
inline constexpr std::int64_t rareTrigramRows = 4000;

// How many of the newest rows a search compares before it asks the index: a query that many
// rows match fills its page there, cheaper than reading all of its matches from the index.
inline constexpr std::int64_t recentRowBudget = 1500;

// How much of long rows' values a search within the main thread's budget reads (LongRowSearch.h):
// a page that may hold a long row left undecided is read apart.
inline constexpr std::int64_t longBytesWithinBudget = 256 * 1024;

// Rowids offered by the index, bound to tandle_in_rows, which tests one per row of a walk.
struct RowSet {
    std::vector<std::int64_t> rowids; // ascending, without repeats once sealed

    // Sorts, drops repeats and makes the lookup table.
    void seal();
    bool contains(std::int64_t rowid) const;

private:
    std::vector<bool> bits_; // one per rowid from the first; empty when the range is too wide
};
inline constexpr const char* rowSetType = "tandle_rows";

// The long rows for one search (those of `items_search_long`) and which of them hold the query
// in a value or their tag's name, decided apart (LongRowSearch.h): the exact test,
// tandle_long_row(rows, r), then never reads a long value. Bound as a pointer of type
// longRowsType.
struct LongRows {
    RowSet all;
    RowSet matched;
};
inline constexpr const char* longRowsType = "tandle_long_rows";

// When the index offers this many rows or more, a search may walk the date index instead,
// comparing only the offered rows it passes and stopping at its page: reading and sorting every
// offered row costs about as much as walking seven rows of the date index each.
inline constexpr std::size_t walkMinimumCandidates = 1000;
// The walk is taken when the rows it is expected to pass (told by the rowids, which mostly follow
// the dates) are at most this many per offered row.
inline constexpr std::int64_t walkRowsPerCandidate = 4;

} // namespace tandle::searchIndex
