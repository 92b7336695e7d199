#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace tandle::searchIndex {

// A trigram index of the searched item values (text, OCR text, file name and path, source
// application name), kept in step with `items` by triggers. It only narrows the rows a search
// compares: every row it offers is still tested with the exact condition, so an index that
// offers too much never changes a result. It holds the values case-folded, as the exact
// condition compares them, so it never leaves out a row that condition would keep.

// The SQL functions the index and the search use; needed on every connection that writes items
// (the triggers call them) or searches:
//   tandle_fold(x): Unicode simple case folding of a text (NULL stays NULL);
//   tandle_match(q, v1, ...): 1 when the folded q occurs in a folded value (NULLs are skipped).
bool registerFunctions(sqlite3* db);

// Creates the index and its triggers when missing or made by an older version, filling it from
// every row in the same transaction, and the connection's list of the index's trigrams. False
// when they cannot be made (searches then compare every row).
bool ensure(sqlite3* db);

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

} // namespace tandle::searchIndex
