#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tandle::searchIndex {

// A trigram index of the searched item values (text, OCR text, file name and path, source
// application name). It only narrows the rows a search compares: every row it offers is still
// tested with the exact condition, so an index that offers too much never changes a result. It
// holds the values case-folded, as the exact condition compares them, so it never leaves out a
// row that condition would keep.
//
// The program writes the index rows itself. Triggers in plain SQL list every row inserted,
// changed or deleted in `items_search_pending`, whoever changed it (the file stays open to any
// SQLite tool: nothing in it calls a function of ours); indexListedRows indexes the listed rows
// again and takes them off the list. The index answers for a search once the list is empty.

// The SQL functions the index and the search use; needed on every connection that indexes rows
// or searches:
//   tandle_fold(x): Unicode simple case folding of a text (NULL stays NULL);
//   tandle_match(q, v1, ...): 1 when the folded q occurs in a folded value (NULLs are skipped);
//   tandle_in_rows(rows, r): 1 when rowid r is in `rows`, a RowSet bound as a pointer of type
//   rowSetType (0 when none is bound);
//   tandle_rows(rows): the table of a bound RowSet's rowids (see RowSetTable.h).
bool registerFunctions(sqlite3* db);

// Makes the index table, the list and its triggers when missing or made by an older version (an
// older version's triggers dropped), and the connection's list of the index's trigrams. An index
// that an older version kept complete is kept; any other is made anew, empty, with every row
// listed. False when they cannot be made (searches then compare every row).
bool prepare(sqlite3* db);

// How many rows are listed, counting up to `atMost`; -1 when the list cannot be read.
std::int64_t listedRowCount(sqlite3* db, std::int64_t atMost);
// Indexes again the listed rows whose rowids are from `first` to `last` and takes them off the
// list, within the caller's transaction; false on a failure (the rows stay listed). ListedPart.h
// tells which rows to take at once.
bool indexListedRows(sqlite3* db, std::int64_t first, std::int64_t last);
// Empties the index and its list within the caller's transaction, for a table `items` just
// emptied: at once, where indexing the deleted rows one by one takes seconds. False (nothing
// changed) on a failure.
bool clear(sqlite3* db);

// The search text as it is compared: trimmed, then case-folded.
std::string foldedQuery(std::string_view query);
// Whether the query's trigrams can narrow a search (three code points or more); a shorter
// query is narrowed by the trigrams that begin with it.
bool canNarrow(std::string_view foldedQuery);
// The least text above every text that begins with `prefix` (bytewise); none when there is no
// such text. The rows of a query of one or two code points are those of the index's trigrams
// from the query up to this.
std::optional<std::string> termsEnd(std::string_view prefix);
// The MATCH expression for a folded query: every trigram of it must be in the row.
std::string matchExpression(std::string_view foldedQuery);

// How many of the newest rows a search compares before it asks the index: a query that many
// rows match fills its page there, cheaper than reading all of its matches from the index.
inline constexpr std::int64_t recentRowBudget = 1500;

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

// When the index offers this many rows or more, a search may walk the date index instead,
// comparing only the offered rows it passes and stopping at its page: reading and sorting every
// offered row costs about as much as walking seven rows of the date index each.
inline constexpr std::size_t walkMinimumCandidates = 1000;
// The walk is taken when the rows it is expected to pass (told by the rowids, which mostly follow
// the dates) are at most this many per offered row.
inline constexpr std::int64_t walkRowsPerCandidate = 4;

} // namespace tandle::searchIndex
