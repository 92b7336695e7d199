#pragma once

#include "core/storage/PageSearch.h"
#include "core/storage/SearchIndex.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct sqlite3;

namespace tandle {

class PieceCache;

// Which long rows (those with a value longer than searchIndex::indexedValueBytes) hold a search's
// query, decided before its pages are read, so that the exact test of a page never reads a long
// value (tandle_long_row), nor any column past one. With the index usable, only what it offers is
// compared: the pieces of a long value that hold the query's trigrams, each read with the few
// bytes a match from it may reach past its end, and the row's short values as the index holds
// them; while a value's pieces are still being indexed, the pieces indexed answer for the matches
// that begin in the bytes they cover, and only the rest of the value is read. Without the index,
// every value of every long row is compared, a bounded window at a time. The name of the row's
// tag is compared too.
struct LongRowDecision {
    searchIndex::LongRows rows;
    // Long rows not decided within the budget, or, in a file without the listing index, found to
    // hold the query but too long to be listed within it (a page then reads a row's columns past
    // its values through all of their pages): the page leaves them out (and is read apart when
    // one could come before its end).
    searchIndex::RowSet undecided;
};

// Whether the page's filters (and cursor) keep a row; nothing when that cannot be read (the row
// is then decided).
using LongRowFilter = std::function<std::optional<bool>(std::int64_t rowid)>;

// `budgetBytes`: how much a search within the main thread's budget may read (a walk through a
// value's pages to a piece counts for a quarter of their bytes); none for no bound. Nothing when
// the long rows cannot be read, or the file's texts are not UTF-8: the exact test then compares
// every value as SQLite hands it over. `cache`, when given, keeps the windows read for the next
// search on the same connection (the caller checks it against the file's version). A long row
// that `kept`, when given, says the page leaves out is not looked at: it is neither matched nor
// undecided.
std::optional<LongRowDecision> decideLongRows(sqlite3* db, const PrepareStatement& prepare,
                                              const std::string& foldedQuery, bool indexUsable,
                                              std::optional<std::int64_t> budgetBytes,
                                              PieceCache* cache = nullptr,
                                              const LongRowFilter& kept = {});

} // namespace tandle
