#include "core/storage/PageSearch.h"

#include "core/storage/HistorySql.h"
#include "core/storage/ItemRow.h"
#include "core/storage/LongRowSearch.h"
#include "core/storage/ReadDeadline.h"
#include "core/storage/SearchIndex.h"

#include <sqlite3.h>

#include <algorithm>

namespace tandle {

namespace {

// The most rows left out (long, or changed since the index took them in) that a provisional
// search reads; with more, it compares nothing.
constexpr std::int64_t provisionalHeavyRows = 4096;

// How far walking the date index from the cursor is expected to go before it meets the page's
// last offered row: rowids mostly follow the dates (a new row takes the next one), so the rows
// between the cursor's rowid and that of the `limit`-th offered row past it tell the distance.
// Nothing when fewer rows are offered past the cursor. A wrong guess costs time, never a result.
std::optional<std::int64_t> walkDistance(const std::vector<std::int64_t>& rows, std::int64_t limit,
                                         std::int64_t cursorRowid, bool ascending) {
    const auto size = static_cast<std::int64_t>(rows.size());
    if (ascending) {
        const auto past = std::upper_bound(rows.begin(), rows.end(), cursorRowid) - rows.begin();
        if (size - past < limit)
            return std::nullopt;
        return rows[static_cast<std::size_t>(past + limit - 1)] - cursorRowid;
    }
    const auto past = std::lower_bound(rows.begin(), rows.end(), cursorRowid) - rows.begin();
    if (past < limit)
        return std::nullopt;
    return cursorRowid - rows[static_cast<std::size_t>(past - limit)];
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
    Search(const PrepareStatement& prepare, TextHeadReader& heads, const PageRequest& request,
           PageReach reach, PieceCache* pieces, const ReadDeadline* deadline)
        : prepare_(prepare), heads_(heads), r_(request), budget_(reach != PageReach::whole),
          provisional_(reach == PageReach::provisional), pieces_(pieces),
          deadline_(budget_ ? deadline : nullptr) {}

    PageAttempt run(bool indexUsable);
    // run, telling a failed answer (PageAttempt::failed), or, once the deadline has stopped it,
    // what was decided before (a statement it ended may have given part of its rows).
    PageAttempt answer(bool indexUsable) {
        auto attempt = run(indexUsable);
        attempt.failed = attempt.failed || failed_;
        if (deadline_ && (stopped_ || deadline_->endedAStatement())) {
            if (decidedFirst_)
                return std::move(*decidedFirst_);
            return {{}, false};
        }
        return attempt;
    }

private:
    // Where a part of the page starts and how many rows it may take: the request's cursor and
    // limit, or what is left of the page past the rows a bounded walk went through.
    struct Part {
        const std::optional<ClipboardItem>& olderThan;
        const std::optional<ClipboardItem>& newerThan;
        std::int64_t limit;
    };
    Part wholePage() const { return {r_.olderThan, r_.newerThan, r_.limit}; }

    // The rows the query compares, of the page's filters, past the part's cursor.
    std::vector<ClipboardItem> page(historySql::SearchRows rows,
                                    const std::optional<historySql::RowKey>& rangeEnd = {},
                                    const searchIndex::RowSet* offered = nullptr);
    std::vector<ClipboardItem> page(const Part& part, historySql::SearchRows rows,
                                    const std::optional<historySql::RowKey>& rangeEnd,
                                    const searchIndex::RowSet* offered);
    // The row `count` rows past the part's cursor in page order; nothing when there are fewer
    // rows, or they cannot be read (`readable` false then).
    std::optional<historySql::RowKey> rowPast(const Part& part, std::int64_t count, bool& readable);
    // Narrows the offered rows to those the page's filters keep, read from the filters' own
    // indexes; false when they cannot be read.
    bool keepFilteredRows(searchIndex::RowSet& rows);
    // The offered rows in page order: walking the date index up to a bound and testing only
    // them, then, when the page is not full by then, sorting those past the bound.
    std::vector<ClipboardItem> walkThenSort(const searchIndex::RowSet& rows,
                                            std::int64_t cursorRowid, std::int64_t distance);
    // Which long rows hold the query (those not decided within the budget are left out); false
    // when they cannot be read.
    bool decideLongRows(bool indexUsable);
    // Whether the page's filters and cursor keep a long row, read from the listing index before
    // any of its values; none when nothing but the query filters.
    LongRowFilter longRowsKept() const;
    // The page with the long rows that hold the query (left out of its statements) in their
    // place; nothing when one of them cannot be read.
    std::optional<std::vector<ClipboardItem>> withLongRows(std::vector<ClipboardItem> items);
    // What the page found is the page unless a long row left out could come before its end.
    PageAttempt finish(std::vector<ClipboardItem> items);
    // Matches among the newest rows past the cursor, long rows left out, for an index not
    // trusted yet: bounded as a trusted search's first walk, whatever the size of the history.
    PageAttempt provisionalMatches();
    // Whether the deadline has passed: the search stops at its next step.
    bool outOfTime() {
        stopped_ = stopped_ || (deadline_ && deadline_->passed());
        return stopped_;
    }
    // Stops the search: what was decided first is its answer, the rest is read apart.
    PageAttempt stop() {
        stopped_ = true;
        return {{}, false};
    }
    // The MATCH expression of a trigram of the query that few rows hold (rareTrigramRows), for
    // the index's rows on the main thread; none when every one is common, or they cannot be
    // counted in time.
    std::optional<std::string> rareTrigramMatch();
    // Keeps the matches among the newest rows past the cursor, up to `end` (every one of them
    // compared), as the page's first rows, should the deadline stop the search before the page:
    // unless a long row among them is left to decide, or listed apart.
    void keepDecidedFirst(const std::vector<ClipboardItem>& items, const historySql::RowKey& end);

    const PrepareStatement& prepare_;
    TextHeadReader& heads_;
    const PageRequest& r_;
    const bool budget_;
    const bool provisional_;
    PieceCache* pieces_;
    const ReadDeadline* deadline_;
    bool stopped_ = false; // by the deadline, between two statements
    std::optional<PageAttempt> decidedFirst_;
    searchIndex::RowSet heavy_; // long rows left out within the budget
    std::optional<LongRowDecision> long_;
    bool prepared_ = true; // the last page's statement was prepared
    bool failed_ = false;  // the last page's statement failed, prepared or not
};

std::vector<ClipboardItem> Search::page(historySql::SearchRows rows,
                                        const std::optional<historySql::RowKey>& rangeEnd,
                                        const searchIndex::RowSet* offered) {
    return page(wholePage(), rows, rangeEnd, offered);
}

std::vector<ClipboardItem> Search::page(const Part& part, historySql::SearchRows rows,
                                        const std::optional<historySql::RowKey>& rangeEnd,
                                        const searchIndex::RowSet* offered) {
    const bool decided = long_ && !long_->rows.all.rowids.empty();
    const auto query = historySql::pageQuery(
        part.limit, r_.app, r_.tag, r_.category, r_.foldedQuery, part.olderThan, part.newerThan,
        rows, rangeEnd, budget_ && !heavy_.rowids.empty(), decided, r_.mask.get());
    std::vector<ClipboardItem> items;
    auto statement = prepare_(query.sql);
    prepared_ = static_cast<bool>(statement);
    failed_ = !prepared_;
    if (!statement)
        return items;
    statement.bindAll(query.bindings);
    if (query.rowSetPosition > 0)
        statement.bindPointer(query.rowSetPosition, const_cast<searchIndex::RowSet*>(offered),
                              searchIndex::rowSetType);
    if (query.excludedPosition > 0)
        statement.bindPointer(query.excludedPosition, &heavy_, searchIndex::rowSetType);
    for (const int position : query.longRowsPositions)
        statement.bindPointer(position, &long_->rows, searchIndex::longRowsType);
    if (query.maskPosition > 0)
        statement.bindPointer(query.maskPosition, const_cast<QueueMask*>(r_.mask.get()),
                              queueMask::pointerType);
    int stepped = SQLITE_ROW;
    while ((stepped = statement.step()) == SQLITE_ROW)
        if (auto item = itemRow::decode(statement, &heads_))
            items.push_back(std::move(*item));
    failed_ = stepped != SQLITE_DONE;
    if (query.ascending)
        std::reverse(items.begin(), items.end());
    return items;
}

std::optional<historySql::RowKey> Search::rowPast(const Part& part, std::int64_t count,
                                                  bool& readable) {
    readable = false;
    const auto endQuery = historySql::recentEndQuery(part.olderThan, part.newerThan, count);
    auto end = prepare_(endQuery.sql);
    if (!end)
        return std::nullopt;
    end.bindAll(endQuery.bindings);
    const int stepped = end.step();
    if (stepped == SQLITE_DONE)
        readable = true;
    if (stepped != SQLITE_ROW || end.intValue(2) != 1)
        return std::nullopt;
    readable = true;
    return historySql::RowKey{end.doubleValue(0), end.text(1).value_or("")};
}

bool Search::keepFilteredRows(searchIndex::RowSet& rows) {
    // Fewer rows are tested for the filters one by one, at less cost than reading theirs.
    if (rows.rowids.size() < searchIndex::walkMinimumCandidates)
        return true;
    const auto query = historySql::filterRowsQuery(r_.app, r_.tag, r_.category);
    if (query.sql.empty())
        return true;
    auto statement = prepare_(query.sql);
    if (!statement)
        return false;
    statement.bindAll(query.bindings);
    searchIndex::RowSet kept;
    int stepped = SQLITE_ROW;
    while ((stepped = statement.step()) == SQLITE_ROW)
        kept.rowids.push_back(statement.int64Value(0));
    if (stepped != SQLITE_DONE)
        return false;
    std::sort(kept.rowids.begin(), kept.rowids.end());
    std::vector<std::int64_t> both;
    std::set_intersection(rows.rowids.begin(), rows.rowids.end(), kept.rowids.begin(),
                          kept.rowids.end(), std::back_inserter(both));
    rows.rowids = std::move(both);
    rows.seal();
    return true;
}

std::vector<ClipboardItem> Search::walkThenSort(const searchIndex::RowSet& rows,
                                                std::int64_t cursorRowid, std::int64_t distance) {
    using historySql::SearchRows;
    const Part whole = wholePage();
    const bool ascending = !r_.olderThan && r_.newerThan;
    // Twice as far as the page was expected: a walk that has not found its page by then is among
    // offered rows that rarely match. A bound past every offered row would bound nothing.
    const std::int64_t reach = 2 * distance + r_.limit;
    if (ascending ? cursorRowid + reach >= rows.rowids.back()
                  : cursorRowid - reach <= rows.rowids.front())
        return page(whole, SearchRows::walk, std::nullopt, &rows);
    bool readable = false;
    const auto end = rowPast(whole, reach, readable);
    std::optional<ClipboardItem> bound;
    if (end) {
        if (const auto id = Uuid::parse(end->id)) {
            bound.emplace();
            bound->id = *id;
            bound->createdAt = Date::fromSecondsSince1970(end->createdAt);
        }
    }
    if (!bound) // fewer rows than that past the cursor, or a bound that cannot be a cursor
        return page(whole, SearchRows::walk, std::nullopt, &rows);
    auto walked = page(whole, SearchRows::walk, end, &rows);
    const auto found = static_cast<std::int64_t>(walked.size());
    if (found == r_.limit || !prepared_)
        return walked;
    // The rest of the page from the offered rows past the bound, sorted.
    const std::optional<ClipboardItem> none;
    const Part rest{ascending ? none : bound, ascending ? bound : none, r_.limit - found};
    auto sorted = page(rest, SearchRows::offered, std::nullopt, &rows);
    if (!prepared_)
        return walked;
    // Newest first: past the bound lie the older rows of a page of older rows, the newer ones of
    // a page of newer rows.
    auto& first = ascending ? sorted : walked;
    auto& second = ascending ? walked : sorted;
    first.insert(first.end(), std::make_move_iterator(second.begin()),
                 std::make_move_iterator(second.end()));
    return std::move(first);
}

LongRowFilter Search::longRowsKept() const {
    if (!(r_.app && !r_.app->empty()) && !r_.tag && r_.category == ItemCategory::all &&
        !r_.olderThan && !r_.newerThan)
        return {};
    return [this, query = historySql::listedRowQuery(r_.app, r_.tag, r_.category, r_.olderThan,
                                                     r_.newerThan, true)](
               std::int64_t rowid) -> std::optional<bool> {
        // A file without the listing index: the row is decided, as the filters cannot be read
        // without reading past its values.
        auto statement = prepare_(query.sql);
        if (!statement)
            return std::nullopt;
        statement.bindAll(query.bindings);
        statement.bindInt64(1, rowid);
        const int stepped = statement.step();
        if (stepped != SQLITE_ROW && stepped != SQLITE_DONE)
            return std::nullopt;
        return stepped == SQLITE_ROW;
    };
}

bool Search::decideLongRows(bool indexUsable) {
    long_ = tandle::decideLongRows(
        heads_.connection(), prepare_, r_.foldedQuery, indexUsable,
        budget_ ? std::optional<std::int64_t>(searchIndex::longBytesWithinBudget) : std::nullopt,
        pieces_, longRowsKept());
    if (!long_)
        return false;
    heavy_ = long_->undecided;
    heavy_.seal();
    return true;
}

std::optional<std::vector<ClipboardItem>> Search::withLongRows(std::vector<ClipboardItem> items) {
    if (!long_ || long_->rows.all.rowids.empty() || long_->rows.matched.rowids.empty())
        return items;
    const bool ascending = !r_.olderThan && r_.newerThan;
    std::vector<ClipboardItem> listed;
    for (const bool fromIndex : {true, false}) {
        const auto query = historySql::listedRowQuery(r_.app, r_.tag, r_.category, r_.olderThan,
                                                      r_.newerThan, fromIndex, r_.mask.get());
        listed.clear();
        // A file without the listing index (one opened read-only, or changed by another program
        // meanwhile) lists them from their rows.
        auto statement = prepare_(query.sql);
        bool read = static_cast<bool>(statement);
        for (auto row = long_->rows.matched.rowids.begin();
             read && row != long_->rows.matched.rowids.end(); ++row) {
            statement.rewind();
            statement.bindAll(query.bindings);
            statement.bindInt64(1, *row);
            if (query.maskPosition > 0)
                statement.bindPointer(query.maskPosition, const_cast<QueueMask*>(r_.mask.get()),
                                      queueMask::pointerType);
            const int stepped = statement.step();
            if (stepped == SQLITE_ROW) {
                if (auto item = itemRow::decode(statement, &heads_))
                    listed.push_back(std::move(*item));
            } else if (stepped != SQLITE_DONE) {
                read = false;
            }
        }
        if (read)
            break;
        if (!fromIndex)
            return std::nullopt;
    }
    // In page order, newest first, and of the rows past the cursor the nearest `limit`.
    const auto newer = [](const ClipboardItem& a, const ClipboardItem& b) {
        const double at = a.createdAt.secondsSince1970;
        const double bt = b.createdAt.secondsSince1970;
        return at != bt ? at > bt : a.id.toString() > b.id.toString();
    };
    items.insert(items.end(), std::make_move_iterator(listed.begin()),
                 std::make_move_iterator(listed.end()));
    std::stable_sort(items.begin(), items.end(), newer);
    const auto limit = static_cast<std::size_t>(r_.limit);
    if (items.size() > limit) {
        if (ascending)
            items.erase(items.begin(), items.end() - static_cast<std::ptrdiff_t>(limit));
        else
            items.resize(limit);
    }
    return items;
}

PageAttempt Search::finish(std::vector<ClipboardItem> items) {
    auto merged = withLongRows(std::move(items));
    if (!merged)
        return {{}, false, true};
    items = std::move(*merged);
    if (!budget_ || heavy_.rowids.empty())
        return {std::move(items), true};
    // The first long row left out, in the page's order (or one the filters would leave out
    // too): every row before it was compared.
    // A full page needs looking no further than its last row.
    std::optional<historySql::RowKey> until;
    if (static_cast<std::int64_t>(items.size()) == r_.limit) {
        const auto& last = (!r_.olderThan && r_.newerThan) ? items.front() : items.back();
        until = historySql::RowKey{last.createdAt.secondsSince1970, last.id.toString()};
    }
    const auto query = historySql::firstRowQuery(r_.category, r_.olderThan, r_.newerThan, until);
    auto statement = prepare_(query.sql);
    if (!statement)
        return {{}, false, true};
    statement.bindAll(query.bindings);
    statement.bindPointer(query.rowSetPosition, &heavy_, searchIndex::rowSetType);
    const int stepped = statement.step();
    if (stepped == SQLITE_DONE)
        return {std::move(items), true};
    if (stepped != SQLITE_ROW)
        return {{}, false, true};
    const historySql::RowKey first{statement.doubleValue(0), statement.text(1).value_or("")};
    // Newest first as returned; the page's order runs the other way for a newer page.
    const bool ascending = query.ascending;
    std::vector<ClipboardItem> before;
    std::vector<ClipboardItem> later;
    for (auto& item : items)
        (comesBefore(item, first, ascending) ? before : later).push_back(std::move(item));
    const bool full = static_cast<std::int64_t>(before.size()) == r_.limit;
    PageAttempt attempt{std::move(before), full};
    if (!full)
        attempt.laterMatches = std::move(later);
    if (!full)
        if (const auto id = Uuid::parse(first.id)) {
            attempt.undecidedFrom.emplace();
            attempt.undecidedFrom->id = *id;
            attempt.undecidedFrom->createdAt = Date::fromSecondsSince1970(first.createdAt);
        }
    return attempt;
}

PageAttempt Search::provisionalMatches() {
    using historySql::SearchRows;
    PageAttempt attempt{{}, false};
    // Neither a row the index calls long nor one changed since it was indexed (which may be long
    // now) is read on the main thread. Many of them (an index made anew lists every row): nothing
    // is compared here, and the page is read apart.
    auto statement = prepare_("SELECT item_rowid FROM items_search_long UNION SELECT item_rowid "
                              "FROM items_search_pending ORDER BY 1 LIMIT " +
                              std::to_string(provisionalHeavyRows + 1) + ";");
    if (!statement)
        return attempt;
    int stepped = SQLITE_ROW;
    while ((stepped = statement.step()) == SQLITE_ROW)
        heavy_.rowids.push_back(statement.int64Value(0));
    if (stepped != SQLITE_DONE ||
        heavy_.rowids.size() > static_cast<std::size_t>(provisionalHeavyRows))
        return attempt;
    heavy_.seal();
    // The newest rows past the cursor, as many as a trusted search compares first: the index's
    // answer is not read here, as it may hold most of a million rows. Each row found holds the
    // query.
    bool readable = false;
    const auto recentEnd = rowPast(wholePage(), searchIndex::recentRowBudget, readable);
    if (recentEnd)
        attempt.laterMatches = page(SearchRows::recent, recentEnd);
    else if (readable)
        attempt.laterMatches = page(SearchRows::all);
    return attempt;
}

std::optional<std::string> Search::rareTrigramMatch() {
    for (const auto& trigram : searchIndex::matchTrigrams(r_.foldedQuery)) {
        const auto query = historySql::trigramRowsQuery(trigram, searchIndex::rareTrigramRows + 1);
        auto statement = prepare_(query.sql);
        if (!statement)
            return std::nullopt;
        statement.bindAll(query.bindings);
        if (statement.step() != SQLITE_ROW || outOfTime())
            return std::nullopt;
        if (statement.int64Value(0) <= searchIndex::rareTrigramRows)
            return searchIndex::matchExpression(std::vector<std::string>{trigram});
    }
    return std::nullopt;
}

void Search::keepDecidedFirst(const std::vector<ClipboardItem>& items,
                              const historySql::RowKey& end) {
    if (!deadline_ || failed_ || r_.newerThan || !heavy_.rowids.empty() ||
        (long_ && !long_->rows.matched.rowids.empty()))
        return;
    const auto id = Uuid::parse(end.id);
    if (!id)
        return;
    // The row at the end was compared too: taking it as the first undecided one only leaves its
    // match, if it is one, among those shown after the page's first rows.
    PageAttempt first{items, false};
    first.undecidedFrom.emplace();
    first.undecidedFrom->id = *id;
    first.undecidedFrom->createdAt = Date::fromSecondsSince1970(end.createdAt);
    decidedFirst_ = std::move(first);
}

PageAttempt Search::run(bool indexUsable) {
    using historySql::SearchRows;
    const std::string& folded = r_.foldedQuery;
    const bool narrows = searchIndex::canNarrow(folded);
    if (folded.empty())
        return {page(SearchRows::all), true};
    if (provisional_)
        return provisionalMatches();
    if ((!narrows && !searchIndex::termsEnd(folded)) || !indexUsable) {
        if (budget_)
            return {{}, false};
        // Every long row compared a window at a time; read whole by the page's test when that
        // cannot be done.
        decideLongRows(false);
        return finish(page(SearchRows::all));
    }
    if ((!decideLongRows(true) && budget_) || outOfTime())
        return {{}, false};
    // The newest rows past the cursor come first, walked in page order until a page is found: a
    // full page there is the page (every row before its last one was seen). Otherwise the
    // matches are rare, and the index offers few rows to compare.
    bool readable = false;
    const auto recentEnd = rowPast(wholePage(), searchIndex::recentRowBudget, readable);
    if (!recentEnd && readable) // no more rows past the cursor than the walk would compare
        return finish(page(SearchRows::all));
    if (recentEnd) {
        auto items = page(SearchRows::recent, recentEnd);
        if (static_cast<std::int64_t>(items.size()) == r_.limit)
            return finish(std::move(items));
        keepDecidedFirst(items, *recentEnd);
    }
    if (outOfTime())
        return {{}, false};
    // The index's rows are read once into a set and narrowed to those of the page's filters.
    // Many of them: walking the date index past the cursor, testing only those rows, can stop at
    // the page long before every one of them is read and sorted.
    searchIndex::RowSet rows;
    bool complete = false; // a set cut short by an error would leave matches out
    std::optional<std::string> indexMatch;
    if (deadline_ && narrows) {
        indexMatch = rareTrigramMatch();
        if (!indexMatch)
            return stop();
    }
    {
        const auto candidates = historySql::candidateQuery(folded, indexMatch);
        auto statement = prepare_(candidates.sql);
        if (statement) {
            statement.bindAll(candidates.bindings);
            int stepped = SQLITE_ROW;
            while ((stepped = statement.step()) == SQLITE_ROW)
                rows.rowids.push_back(statement.int64Value(0));
            complete = stepped == SQLITE_DONE;
        }
    }
    if (outOfTime())
        return {{}, false};
    rows.seal();
    if (!complete || !keepFilteredRows(rows))
        return deadline_ ? stop() : finish(page(narrows ? SearchRows::index : SearchRows::terms));
    if (outOfTime())
        return {{}, false};
    std::optional<std::int64_t> cursorRowid;
    if (rows.rowids.size() >= searchIndex::walkMinimumCandidates) {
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
    const auto distance = cursorRowid ? walkDistance(rows.rowids, r_.limit, *cursorRowid,
                                                     !r_.olderThan && r_.newerThan)
                                      : std::nullopt;
    const bool walks = distance && *distance <= searchIndex::walkRowsPerCandidate *
                                                    static_cast<std::int64_t>(rows.rowids.size());
    auto items = walks ? walkThenSort(rows, *cursorRowid, *distance)
                       : page(SearchRows::offered, std::nullopt, &rows);
    if (!prepared_) {
        if (deadline_)
            return stop();
        items = page(narrows ? SearchRows::index : SearchRows::terms);
    }
    return finish(std::move(items));
}

} // namespace

PageRequest PageRequest::make(std::int64_t limit, const std::optional<std::string>& app,
                              const std::optional<Uuid>& tag, ItemCategory category,
                              std::string_view searchQuery,
                              const std::optional<ClipboardItem>& olderThan,
                              const std::optional<ClipboardItem>& newerThan,
                              std::shared_ptr<const QueueMask> mask) {
    return {limit,
            app,
            tag,
            category,
            searchIndex::foldedQuery(searchQuery),
            olderThan,
            olderThan ? std::nullopt : newerThan,
            mask && !mask->empty() ? std::move(mask) : nullptr};
}

PageAttempt searchPage(const PrepareStatement& prepare, TextHeadReader& heads,
                       const PageRequest& request, bool indexUsable, PageReach reach,
                       PieceCache* pieces, const ReadDeadline* deadline) {
    if (request.limit < 1)
        return {};
    return Search(prepare, heads, request, reach, pieces, deadline).answer(indexUsable);
}

} // namespace tandle
