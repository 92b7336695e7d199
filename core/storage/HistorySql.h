#pragma once

#include "core/model/ItemCategory.h"
#include "core/model/ItemKind.h"
#include "core/storage/QueueMask.h"
#include "core/storage/Statement.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandle {

struct ClipboardItem;

// The statement texts of the history file. Each CREATE text is what SQLite records in the
// file's schema, so these decide what a file made here holds.
namespace historySql {

extern const char* const schemaScript;
extern const char* const migrationIndexes[3];
// Created at every opening after the script: lets fetchText seek a text by its first
// characters instead of comparing every text, without copying whole texts into an index.
extern const char* const textPrefixIndex;
// Created at every opening after the script: holds each row's columns that a page lists beside
// its text, by id, so that a row with a long value is listed without reading past the value
// (SQLite reaches a column stored after one through all of that value's pages).
extern const char* const listingIndex;
// What fetchText puts after "SELECT i.rowid" to find the rows that may hold a text: those whose
// first characters are the text's (?1), through the prefix index.
extern const char* const fetchTextCandidates;
// What fetchText puts after the item column list to compare one of those rows (?1, its rowid)
// with the whole text (?2).
extern const char* const fetchTextRow;

// The 15 columns of `items` in schema order, as read by decodeItem.
extern const char* const itemColumns;
// The same for a page, without the text and the OCR text: no SQL function can read part of a
// value without copying all of it. Two more columns name the text's type (typeof, which reads
// no value) and the row's rowid, through which TextHeadReader reads what the page shows.
extern const char* const pageColumns;

extern const char* const insertItem;

// A statement text built from filters, with its bindings in order.
struct Query {
    std::string sql;
    std::vector<Binding> bindings;
    bool ascending = false;   // the rows come oldest first and must be reversed
    int rowSetPosition = 0;   // walk, offered: the RowSet pointer's position (NULL in bindings)
    int excludedPosition = 0; // the position of a RowSet of rows left out, when there is one
    std::vector<int> longRowsPositions; // where the search's LongRows go, when it has them
    int maskPosition = 0;               // where a QueueMask goes, when the query takes one
};

// Which rows a search page compares with its query (all give the same page when it is full):
enum class SearchRows {
    all,     // every row (also for no query)
    recent,  // only the rows from the cursor up to the range's end (the recentRowBudget-th row)
    index,   // only the rows the search index offers, and the items of tags whose name matches
    terms,   // the same for a query of one or two code points: the rows of the index's trigrams
             // that begin with it
    walk,    // every row in page order (up to the range's end when given), but only those of a
             // bound RowSet compared (the rows candidateQuery gives), stopping at the page
    offered, // only the rows of a bound RowSet (as index/terms, the index's answer read before)
};

// A row's place in the order of pages.
struct RowKey {
    double createdAt = 0;
    std::string id;
};

// `foldedQuery` is searchIndex::foldedQuery of the user's text (empty: no search). `rangeEnd`
// is the far end of the rows recent and walk go through. With `excludes`, the rows of a RowSet
// bound at excludedPosition are left out of the search. With `decidedLongRows`, the long rows of
// the searchIndex::LongRows bound at longRowsPositions are left out on their rowid, before any of
// their columns is read: those that hold the query are listed apart (listedRowQuery).
Query pageQuery(std::int64_t limit, const std::optional<std::string>& app,
                const std::optional<Uuid>& tag, ItemCategory category,
                const std::string& foldedQuery, const std::optional<ClipboardItem>& olderThan,
                const std::optional<ClipboardItem>& newerThan, SearchRows rows = SearchRows::all,
                const std::optional<RowKey>& rangeEnd = std::nullopt, bool excludes = false,
                bool decidedLongRows = false, const QueueMask* mask = nullptr);

// The page columns of the row whose rowid is bound first, when the page's filters and cursor
// keep it, read from listingIndex (nothing past the row's text is read), or without it from the
// row itself.
Query listedRowQuery(const std::optional<std::string>& app, const std::optional<Uuid>& tag,
                     ItemCategory category, const std::optional<ClipboardItem>& olderThan,
                     const std::optional<ClipboardItem>& newerThan, bool fromListingIndex,
                     const QueueMask* mask = nullptr);

// The rowids the index offers for a folded query (SearchRows::index or terms: see there), the
// items of tags whose name matches and the long rows among them (searched whole, beyond what the
// index holds of them); in no set order, possibly repeated. `indexMatch`, when given, is the
// MATCH expression the index is asked instead of the query's own (one that asks for fewer of its
// trigrams offers more rows, never fewer).
Query candidateQuery(const std::string& foldedQuery,
                     const std::optional<std::string>& indexMatch = std::nullopt);
// How many rows the index holds a trigram in (as matchTrigrams gives it), counting up to
// `atMost`: one row at a time, so SQLite's progress handler can end it.
Query trigramRowsQuery(const std::string& trigram, std::int64_t atMost);

// The first row in page order past the cursor (and up to `until`, inclusive, when given), among
// the rows of a RowSet bound at rowSetPosition (long rows): its date and id. Of the page's
// filters only a category of a kind applies, so the row found may come before the page's first
// row of that set, never after.
Query firstRowQuery(ItemCategory category, const std::optional<ClipboardItem>& olderThan,
                    const std::optional<ClipboardItem>& newerThan,
                    const std::optional<RowKey>& until = std::nullopt);

// The `rows`-th row past the cursor in the page's direction (searchIndex::recentRowBudget for the
// newest rows a search compares first): its date, its id, and 1 when both are stored as a number
// and a text (so that they can be bound again).
Query recentEndQuery(const std::optional<ClipboardItem>& olderThan,
                     const std::optional<ClipboardItem>& newerThan, std::int64_t rows);

// The rowids of the rows a page's filters keep (application, tag or category), each read from
// its own index; an empty text when nothing is filtered.
Query filterRowsQuery(const std::optional<std::string>& app, const std::optional<Uuid>& tag,
                      ItemCategory category);

// With `atMost`, counting stops there: the rows past it are never read.
Query countQuery(const std::optional<ItemKind>& kind, const std::optional<std::string>& app,
                 const std::optional<Uuid>& tag, ItemCategory category,
                 std::optional<std::int64_t> atMost = std::nullopt,
                 const QueueMask* mask = nullptr);

// The rows of each source application (id, name, count), as SQLiteHistoryDatabase::sourceCounts
// reads them: rows without a source or with an empty one are left out.
Query sourceCountsQuery(const QueueMask* mask = nullptr);

// "source_bundle_id = ?" for a bundle id, "source_bundle_id IS NULL" for none.
std::string sourceCondition(const std::optional<std::string>& sourceBundleID);

// Ids spliced into statement text: canonical UUID text is hex digits and hyphens only, so it
// needs no escaping between single quotes. A list is joined by "," without spaces.
std::string quotedId(const Uuid& id);
std::string quotedIdList(const std::vector<Uuid>& ids);

} // namespace historySql
} // namespace tandle
