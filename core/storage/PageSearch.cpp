#include "core/storage/PageSearch.h"

#include "core/storage/HistorySql.h"
#include "core/storage/ItemRow.h"
#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

#include <algorithm>

namespace tandle {

namespace {

// Whether walking the date index from the cursor is expected to reach the page's last match
// within searchIndex::walkRowsPerCandidate rows per offered row. Rowids mostly follow the dates
// (a new row takes the next one), so the rows between the cursor's rowid and that of the
// `limit`-th offered row past it tell the distance; a wrong guess costs time, never a result.
bool walkIsShort(const std::vector<std::int64_t>& rows, std::int64_t limit,
                 std::int64_t cursorRowid, bool ascending) {
    const auto size = static_cast<std::int64_t>(rows.size());
    std::int64_t distance = 0;
    if (ascending) {
        const auto past = std::upper_bound(rows.begin(), rows.end(), cursorRowid) - rows.begin();
        if (size - past < limit)
            return false;
        distance = rows[static_cast<std::size_t>(past + limit - 1)] - cursorRowid;
    } else {
        const auto past = std::lower_bound(rows.begin(), rows.end(), cursorRowid) - rows.begin();
        if (past < limit)
            return false;
        distance = cursorRowid - rows[static_cast<std::size_t>(past - limit)];
    }
    return distance <= searchIndex::walkRowsPerCandidate * size;
}

// Whether `item` comes before the row `key` in the page's order.
bool comesBefore(const ClipboardItem& item, const historySql::RowKey& key, bool ascending) {
    const double at = item.createdAt.secondsSince1970;
    if (at != key.createdAt)
        return ascending ? at < key.createdAt : at > key.createdAt;
    const std::string id = item.id.toString();
    return ascending ? id < key.id : id > key.id;
}

class Search {
public:
    Search(const PrepareStatement& prepare, const PageRequest& request, PageReach reach)
        : prepare_(prepare), r_(request), budget_(reach == PageReach::withinBudget) {}

    PageAttempt run(bool indexUsable);

private:
    // The rows the query compares, of the page's filters, past its cursor.
    std::vector<ClipboardItem> page(historySql::SearchRows rows,
                                    const historySql::RowKey& recentEnd = {},
                                    const searchIndex::RowSet* offered = nullptr);
    // Within the budget: the long rows past it (false when they cannot be read).
    bool readHeavyRows();
    // What the page found is the page unless a long row left out could come before its end.
    PageAttempt finish(std::vector<ClipboardItem> items);

    const PrepareStatement& prepare_;
    const PageRequest& r_;
    const bool budget_;
    searchIndex::RowSet heavy_; // long rows left out within the budget
    bool prepared_ = true;      // the last page's statement was prepared
};

std::vector<ClipboardItem> Search::page(historySql::SearchRows rows,
                                        const historySql::RowKey& recentEnd,
                                        const searchIndex::RowSet* offered) {
    const auto query =
        historySql::pageQuery(r_.limit, r_.app, r_.tag, r_.category, r_.foldedQuery, r_.olderThan,
                              r_.newerThan, rows, recentEnd, budget_ && !heavy_.rowids.empty());
    std::vector<ClipboardItem> items;
    auto statement = prepare_(query.sql);
    prepared_ = static_cast<bool>(statement);
    if (!statement)
        return items;
    statement.bindAll(query.bindings);
    if (query.rowSetPosition > 0)
        statement.bindPointer(query.rowSetPosition, const_cast<searchIndex::RowSet*>(offered),
                              searchIndex::rowSetType);
    if (query.excludedPosition > 0)
        statement.bindPointer(query.excludedPosition, &heavy_, searchIndex::rowSetType);
    while (statement.step() == SQLITE_ROW)
        if (auto item = itemRow::decode(statement, true))
            items.push_back(std::move(*item));
    if (query.ascending)
        std::reverse(items.begin(), items.end());
    return items;
}

bool Search::readHeavyRows() {
    auto statement = prepare_("SELECT item_rowid, bytes FROM items_search_long ORDER BY bytes;");
    if (!statement)
        return false;
    std::int64_t compared = 0;
    int stepped = SQLITE_ROW;
    while ((stepped = statement.step()) == SQLITE_ROW) {
        compared += statement.int64Value(1);
        if (compared > searchIndex::longBytesWithinBudget)
            heavy_.rowids.push_back(statement.int64Value(0));
    }
    heavy_.seal();
    return stepped == SQLITE_DONE;
}

PageAttempt Search::finish(std::vector<ClipboardItem> items) {
    if (!budget_ || heavy_.rowids.empty())
        return {std::move(items), true};
    // The first long row left out, in the page's order: every row before it was compared.
    const auto query =
        historySql::firstRowQuery(r_.app, r_.tag, r_.category, r_.olderThan, r_.newerThan);
    auto statement = prepare_(query.sql);
    if (!statement)
        return {{}, false};
    statement.bindAll(query.bindings);
    statement.bindPointer(query.rowSetPosition, &heavy_, searchIndex::rowSetType);
    const int stepped = statement.step();
    if (stepped == SQLITE_DONE)
        return {std::move(items), true};
    if (stepped != SQLITE_ROW)
        return {{}, false};
    const historySql::RowKey first{statement.doubleValue(0), statement.text(1).value_or("")};
    // Newest first as returned; the page's order runs the other way for a newer page.
    const bool ascending = query.ascending;
    std::vector<ClipboardItem> before;
    for (auto& item : items)
        if (comesBefore(item, first, ascending))
            before.push_back(std::move(item));
    const bool full = static_cast<std::int64_t>(before.size()) == r_.limit;
    return {std::move(before), full};
}

PageAttempt Search::run(bool indexUsable) {
    using historySql::SearchRows;
    const std::string& folded = r_.foldedQuery;
    const bool narrows = searchIndex::canNarrow(folded);
    if (folded.empty())
        return {page(SearchRows::all), true};
    if ((!narrows && !searchIndex::termsEnd(folded)) || !indexUsable) {
        if (budget_)
            return {{}, false};
        return {page(SearchRows::all), true};
    }
    if (budget_ && !readHeavyRows())
        return {{}, false};
    // The newest rows past the cursor come first, walked in page order until a page is found: a
    // full page there is the page (every row before its last one was seen). Otherwise the
    // matches are rare, and the index offers few rows to compare.
    std::optional<historySql::RowKey> recentEnd;
    {
        const auto endQuery = historySql::recentEndQuery(r_.olderThan, r_.newerThan);
        auto end = prepare_(endQuery.sql);
        if (!end)
            return finish(page(SearchRows::all));
        end.bindAll(endQuery.bindings);
        const int stepped = end.step();
        if (stepped == SQLITE_DONE) // no more rows past the cursor than the walk would compare
            return finish(page(SearchRows::all));
        if (stepped == SQLITE_ROW && end.intValue(2) == 1)
            recentEnd = historySql::RowKey{end.doubleValue(0), end.text(1).value_or("")};
    }
    if (recentEnd) {
        auto items = page(SearchRows::recent, *recentEnd);
        if (static_cast<std::int64_t>(items.size()) == r_.limit)
            return finish(std::move(items));
    }
    // The index's rows are read once into a set. Many of them with filters of no kind: walking
    // the date index past the cursor, testing only those rows, can stop at the page long before
    // every one of them is read and sorted.
    searchIndex::RowSet rows;
    bool complete = false; // a set cut short by an error would leave matches out
    {
        const auto candidates = historySql::candidateQuery(folded);
        auto statement = prepare_(candidates.sql);
        if (statement) {
            statement.bindAll(candidates.bindings);
            int stepped = SQLITE_ROW;
            while ((stepped = statement.step()) == SQLITE_ROW)
                rows.rowids.push_back(statement.int64Value(0));
            complete = stepped == SQLITE_DONE;
        }
    }
    if (!complete)
        return finish(page(narrows ? SearchRows::index : SearchRows::terms));
    rows.seal();
    std::optional<std::int64_t> cursorRowid;
    if ((!r_.app || r_.app->empty()) && !r_.tag && r_.category == ItemCategory::all &&
        rows.rowids.size() >= searchIndex::walkMinimumCandidates) {
        const ClipboardItem* cursor = r_.olderThan   ? &*r_.olderThan
                                      : r_.newerThan ? &*r_.newerThan
                                                     : nullptr;
        auto statement = prepare_(cursor ? "SELECT rowid FROM items WHERE id = ?;"
                                         : "SELECT max(rowid) + 1 FROM items;");
        if (statement) {
            if (cursor)
                statement.bindText(1, cursor->id.toString());
            if (statement.step() == SQLITE_ROW && !statement.isNull(0))
                cursorRowid = statement.int64Value(0);
        }
    }
    const bool walks = cursorRowid && walkIsShort(rows.rowids, r_.limit, *cursorRowid,
                                                  !r_.olderThan && r_.newerThan);
    auto items = page(walks ? SearchRows::walk : SearchRows::offered, {}, &rows);
    if (!prepared_)
        items = page(narrows ? SearchRows::index : SearchRows::terms);
    return finish(std::move(items));
}

} // namespace

PageRequest PageRequest::make(std::int64_t limit, const std::optional<std::string>& app,
                              const std::optional<Uuid>& tag, ItemCategory category,
                              std::string_view searchQuery,
                              const std::optional<ClipboardItem>& olderThan,
                              const std::optional<ClipboardItem>& newerThan) {
    return {limit,
            app,
            tag,
            category,
            searchIndex::foldedQuery(searchQuery),
            olderThan,
            olderThan ? std::nullopt : newerThan};
}

PageAttempt searchPage(const PrepareStatement& prepare, const PageRequest& request,
                       bool indexUsable, PageReach reach) {
    if (request.limit < 1)
        return {};
    return Search(prepare, request, reach).run(indexUsable);
}

} // namespace tandle
