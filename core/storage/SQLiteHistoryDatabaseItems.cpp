// The item statements of the history database: reading, page queries, writing.
#include "core/storage/SQLiteHistoryDatabase.h"

#include "core/storage/HistorySql.h"
#include "core/storage/ItemRow.h"
#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/TextHead.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace tandle {

namespace {

std::string selectItems(const char* tail) {
    return std::string("SELECT ") + historySql::itemColumns + tail;
}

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

} // namespace

int SQLiteHistoryDatabase::run(const std::string& sql, const std::vector<Binding>& bindings) {
    auto statement = prepare(sql);
    if (!statement)
        return SQLITE_ERROR;
    statement.bindAll(bindings);
    return statement.step();
}

std::vector<ClipboardItem> SQLiteHistoryDatabase::queryItems(const std::string& sql,
                                                             const std::vector<Binding>& bindings,
                                                             bool cut) {
    std::vector<ClipboardItem> items;
    auto statement = prepare(sql);
    if (!statement)
        return items;
    statement.bindAll(bindings);
    TextHeadReader heads(db_, *statements_);
    while (statement.step() == SQLITE_ROW)
        if (auto item = itemRow::decode(statement, cut ? &heads : nullptr))
            items.push_back(std::move(*item));
    return items;
}

std::optional<ClipboardItem> SQLiteHistoryDatabase::queryItem(const std::string& sql,
                                                              const Binding& binding) {
    auto items = queryItems(sql, {binding}, false);
    if (items.empty())
        return std::nullopt;
    return std::move(items.front());
}

std::vector<ClipboardItem> SQLiteHistoryDatabase::fetchPage(
    std::int64_t limit, const std::optional<std::string>& app, const std::optional<Uuid>& tag,
    ItemCategory category, std::string_view searchQuery,
    const std::optional<ClipboardItem>& olderThan, const std::optional<ClipboardItem>& newerThan) {
    if (limit < 1)
        return {};
    const std::string folded = searchIndex::foldedQuery(searchQuery);
    std::lock_guard lock(queue_);
    const auto page = [&](historySql::SearchRows rows, const historySql::RowKey& recentEnd = {}) {
        const auto query = historySql::pageQuery(limit, app, tag, category, folded, olderThan,
                                                 newerThan, rows, recentEnd);
        auto items = queryItems(query.sql, query.bindings, true);
        if (query.ascending)
            std::reverse(items.begin(), items.end());
        return items;
    };
    const bool narrows = searchIndex::canNarrow(folded);
    if (folded.empty() || (!narrows && !searchIndex::termsEnd(folded)) || !searchIndexIsCurrent())
        return page(historySql::SearchRows::all);
    // The newest rows past the cursor come first, walked in page order until a page is found: a
    // full page there is the page (every row before its last one was seen). Otherwise the matches
    // are rare, and the index offers few rows to compare.
    std::optional<historySql::RowKey> recentEnd;
    {
        const auto endQuery = historySql::recentEndQuery(olderThan, newerThan);
        auto end = prepare(endQuery.sql);
        if (!end)
            return page(historySql::SearchRows::all);
        end.bindAll(endQuery.bindings);
        const int stepped = end.step();
        if (stepped == SQLITE_DONE) // no more rows past the cursor than the walk would compare
            return page(historySql::SearchRows::all);
        if (stepped == SQLITE_ROW && end.intValue(2) == 1)
            recentEnd = historySql::RowKey{end.doubleValue(0), end.text(1).value_or("")};
    }
    if (recentEnd) {
        auto items = page(historySql::SearchRows::recent, *recentEnd);
        if (static_cast<std::int64_t>(items.size()) == limit)
            return items;
    }
    // The index's rows are read once into a set. Many of them with filters of no kind: walking
    // the date index past the cursor, testing only those rows, can stop at the page long before
    // every one of them is read and sorted.
    searchIndex::RowSet rows;
    bool complete = false; // a set cut short by an error would leave matches out
    {
        const auto candidates = historySql::candidateQuery(folded);
        auto statement = prepare(candidates.sql);
        if (statement) {
            statement.bindAll(candidates.bindings);
            int stepped = SQLITE_ROW;
            while ((stepped = statement.step()) == SQLITE_ROW)
                rows.rowids.push_back(statement.int64Value(0));
            complete = stepped == SQLITE_DONE;
        }
    }
    if (!complete)
        return page(narrows ? historySql::SearchRows::index : historySql::SearchRows::terms);
    rows.seal();
    std::optional<std::int64_t> cursorRowid;
    if ((!app || app->empty()) && !tag && category == ItemCategory::all &&
        rows.rowids.size() >= searchIndex::walkMinimumCandidates) {
        const ClipboardItem* cursor = olderThan ? &*olderThan : newerThan ? &*newerThan : nullptr;
        auto statement = prepare(cursor ? "SELECT rowid FROM items WHERE id = ?;"
                                        : "SELECT max(rowid) + 1 FROM items;");
        if (statement) {
            if (cursor)
                statement.bindText(1, cursor->id.toString());
            if (statement.step() == SQLITE_ROW && !statement.isNull(0))
                cursorRowid = statement.int64Value(0);
        }
    }
    const bool walks =
        cursorRowid && walkIsShort(rows.rowids, limit, *cursorRowid, !olderThan && newerThan);
    const auto query = historySql::pageQuery(
        limit, app, tag, category, folded, olderThan, newerThan,
        walks ? historySql::SearchRows::walk : historySql::SearchRows::offered);
    std::vector<ClipboardItem> items;
    auto statement = prepare(query.sql);
    if (!statement)
        return page(narrows ? historySql::SearchRows::index : historySql::SearchRows::terms);
    statement.bindAll(query.bindings);
    statement.bindPointer(query.rowSetPosition, &rows, searchIndex::rowSetType);
    TextHeadReader heads(db_, *statements_);
    while (statement.step() == SQLITE_ROW)
        if (auto item = itemRow::decode(statement, &heads))
            items.push_back(std::move(*item));
    if (query.ascending)
        std::reverse(items.begin(), items.end());
    return items;
}

bool SQLiteHistoryDatabase::hasSearchIndex() const {
    std::lock_guard lock(queue_);
    return searchIndexReady_;
}

std::vector<ClipboardItem> SQLiteHistoryDatabase::fetchAll() {
    std::lock_guard lock(queue_);
    return queryItems(selectItems(" FROM items i ORDER BY i.created_at DESC, i.id DESC;"), {},
                      false);
}

std::optional<ClipboardItem> SQLiteHistoryDatabase::fetch(const Uuid& id) {
    std::lock_guard lock(queue_);
    return queryItem(selectItems(" FROM items i WHERE i.id = ? LIMIT 1;"), id.toString());
}

std::int64_t SQLiteHistoryDatabase::outsideVersion() {
    std::lock_guard lock(queue_);
    auto statement = prepare("PRAGMA data_version;");
    return statement && statement.step() == SQLITE_ROW ? statement.int64Value(0) : 0;
}

std::optional<ClipboardItem> SQLiteHistoryDatabase::fetchListed(const Uuid& id) {
    std::lock_guard lock(queue_);
    auto items = queryItems(std::string("SELECT ") + historySql::pageColumns +
                                " FROM items i WHERE i.id = ? LIMIT 1;",
                            {id.toString()}, true);
    if (items.empty())
        return std::nullopt;
    return std::move(items.front());
}

std::optional<ClipboardItem> SQLiteHistoryDatabase::fetchText(std::string_view text) {
    std::lock_guard lock(queue_);
    // Bound in place: the text compared may be tens of megabytes.
    auto statement = prepare(selectItems(historySql::fetchTextCondition));
    if (!statement)
        return std::nullopt;
    statement.bindTextInPlace(1, text);
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    return itemRow::decode(statement);
}

std::optional<ClipboardItem> SQLiteHistoryDatabase::fetchFile(std::string_view filePath) {
    std::lock_guard lock(queue_);
    return queryItem(
        selectItems(" FROM items i WHERE i.kind = 'file' AND i.file_path = ? LIMIT 1;"),
        std::string(filePath));
}

std::vector<ClipboardItem> SQLiteHistoryDatabase::fetchFiles() {
    std::lock_guard lock(queue_);
    return queryItems(selectItems(" FROM items i WHERE i.kind = 'file';"), {}, false);
}

std::vector<ClipboardItem> SQLiteHistoryDatabase::fetchImages(std::int64_t byteCount) {
    std::lock_guard lock(queue_);
    return queryItems(
        selectItems(
            " FROM items i WHERE i.kind = 'image' AND (i.file_size = ? OR i.file_size IS NULL);"),
        {byteCount}, false);
}

std::optional<std::string> SQLiteHistoryDatabase::fetchFullText(const Uuid& id) {
    std::lock_guard lock(queue_);
    auto statement = prepare("SELECT text FROM items WHERE id = ? LIMIT 1;");
    if (!statement)
        return std::nullopt;
    statement.bindText(1, id.toString());
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    return statement.text(0);
}

std::optional<std::int64_t> SQLiteHistoryDatabase::rowidOf(const Uuid& id) {
    auto statement = prepare("SELECT rowid FROM items WHERE id = ? LIMIT 1;");
    if (!statement)
        return std::nullopt;
    statement.bindText(1, id.toString());
    if (statement.step() != SQLITE_ROW)
        return std::nullopt;
    return statement.int64Value(0);
}

std::optional<TextHead> SQLiteHistoryDatabase::fetchTextHead(const Uuid& id,
                                                             std::size_t characters) {
    std::lock_guard lock(queue_);
    const auto rowid = rowidOf(id);
    if (!rowid)
        return std::nullopt;
    TextHeadReader heads(db_, *statements_);
    return heads.read(*rowid, characters);
}

std::optional<std::int64_t> SQLiteHistoryDatabase::storedTextBytes(const Uuid& id) {
    std::lock_guard lock(queue_);
    const auto rowid = rowidOf(id);
    if (!rowid)
        return std::nullopt;
    TextHeadReader heads(db_, *statements_);
    return heads.storedBytes(*rowid);
}

std::optional<SQLiteHistoryDatabase::TextPiece>
SQLiteHistoryDatabase::readTextPiece(const Uuid& id, std::int64_t offset, std::size_t bytes) {
    std::lock_guard lock(queue_);
    const auto rowid = rowidOf(id);
    if (!rowid)
        return std::nullopt;
    TextHeadReader reader(db_, *statements_);
    const auto stored = reader.storedBytes(*rowid);
    if (!stored)
        return std::nullopt;
    auto piece = reader.readBytes(*rowid, offset, bytes);
    if (!piece)
        return std::nullopt;
    return TextPiece{std::move(*piece), *stored};
}

bool SQLiteHistoryDatabase::insert(const ClipboardItem& item) {
    std::lock_guard lock(queue_);
    auto statement = prepare(historySql::insertItem);
    if (!statement)
        return noteFailure(SQLITE_ERROR);
    itemRow::bind(statement, item);
    return noteResult(statement.step());
}

bool SQLiteHistoryDatabase::insertBatch(const std::vector<ClipboardItem>& items) {
    if (items.empty())
        return true;
    std::lock_guard lock(queue_);
    return insertBatchLocked(items);
}

bool SQLiteHistoryDatabase::insertBatchLocked(const std::vector<ClipboardItem>& items) {
    if (!execWrite("BEGIN IMMEDIATE TRANSACTION;"))
        return false;
    bool stored = false;
    if (auto statement = prepare(historySql::insertItem)) {
        stored = true;
        for (const auto& item : items) {
            statement.rewind();
            itemRow::bind(statement, item);
            if (!noteResult(statement.step())) {
                stored = false;
                break;
            }
        }
    } else {
        noteFailure(SQLITE_ERROR);
    }
    // The batch's rows are indexed with it, so that the next search does not wait for them; on a
    // failure they stay listed and are indexed later. More than is indexed at once is left to a
    // build apart.
    if (stored && searchIndexReady_) {
        const auto part = searchIndex::ListedPart::measure(db_, searchIndex::catchUpLimit);
        if (part && part->fitsWhole(searchIndex::catchUpLimit))
            part->index(db_);
        else if (part)
            searchIndexOutgrown();
    }
    // A failed row undoes the whole batch, so the caller can keep its source and try again.
    if (stored && execWrite("COMMIT;"))
        return true;
    exec("ROLLBACK;");
    return false;
}

SQLiteHistoryDatabase::Promotion
SQLiteHistoryDatabase::promote(const Uuid& id, Date date,
                               const std::optional<std::string>& sourceBundleID,
                               const std::optional<std::string>& sourceAppName) {
    std::lock_guard lock(queue_);
    if (!write("UPDATE items\nSET created_at = ?, source_bundle_id = ?, source_app_name = ?\nWHERE "
               "id = ?;",
               {date.secondsSince1970, textOrNull(sourceBundleID), textOrNull(sourceAppName),
                id.toString()}))
        return Promotion::failed;
    // An UPDATE that found no row succeeds too: the row was deleted since it was read.
    return sqlite3_changes(db_) > 0 ? Promotion::moved : Promotion::absent;
}

bool SQLiteHistoryDatabase::toggleFavorite(const Uuid& id, bool isFavorite) {
    std::lock_guard lock(queue_);
    return write("UPDATE items SET is_favorite = ? WHERE id = ?;",
                 {std::int64_t{isFavorite ? 1 : 0}, id.toString()});
}

bool SQLiteHistoryDatabase::updateText(const Uuid& id, std::string_view text) {
    std::lock_guard lock(queue_);
    return write("UPDATE items SET text = ? WHERE id = ?;", {std::string(text), id.toString()});
}

bool SQLiteHistoryDatabase::updateOCRText(const Uuid& id, std::string_view text) {
    std::lock_guard lock(queue_);
    return write("UPDATE items SET ocr_text = ? WHERE id = ?;", {std::string(text), id.toString()});
}

bool SQLiteHistoryDatabase::clearOriginalPath(const Uuid& id) {
    std::lock_guard lock(queue_);
    return write("UPDATE items SET original_path = NULL WHERE id = ?;", {id.toString()});
}

bool SQLiteHistoryDatabase::deleteItem(const Uuid& id) {
    std::lock_guard lock(queue_);
    return write("DELETE FROM items WHERE id = ?;", {id.toString()});
}

} // namespace tandle
