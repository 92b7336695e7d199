// The tag, count and bulk-deletion statements of the history database.
#include "core/storage/SQLiteHistoryDatabase.h"

#include "core/storage/HistorySql.h"
#include "core/storage/QueueMask.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/StoredCount.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace tandle {

namespace {

// Gives the values for the placeholders of historySql::sourceCondition called with the same
// argument. Without a source the list is empty, so the two must be called with the same optional,
// or values and placeholders no longer line up.
std::vector<Binding> sourceBindings(const std::optional<std::string>& sourceBundleID) {
    if (sourceBundleID)
        return {*sourceBundleID};
    return {};
}

// The ids as a JSON array, bound once to a statement that reads it with json_each: one cached
// statement for any number of ids.
std::string idArray(const std::vector<Uuid>& ids) {
    std::string array = "[";
    for (const auto& id : ids) {
        // The opening bracket alone has size 1, so the comma comes before every id but the first:
        // two ids A and B give ["A","B"], and no ids give [], which matches no row.
        if (array.size() > 1)
            array += ',';
        array += '"' + id.toString() + '"';
    }
    return array + "]";
}

// Holds exactly one placeholder, so each use needs one idArray() value, bound at the place where
// this text stands in the statement.
constexpr const char* amongIds = "id IN (SELECT value FROM json_each(?))";

} // namespace

// Takes no lock itself: the callers here hold queue_ while it runs. `failed` is only ever set to
// true, never reset, so the caller must start it at false. A return of 0 means "no rows" only
// while `failed` stays false.
std::int64_t SQLiteHistoryDatabase::queryCount(const std::string& sql,
                                               const std::vector<Binding>& bindings,
                                               const QueueMask* mask, int maskPosition,
                                               bool* failed) {
    auto statement = prepare(sql);
    if (!statement) {
        // Without a file there is nothing to count: not a failed read.
        if (failed && db_)
            *failed = true;
        return 0;
    }
    statement.bindAll(bindings);
    // Position 0 means the statement has no mask condition, and then `mask` may be null. The mask
    // goes in as a pointer, not a copy, so it must outlive the statement's run.
    if (maskPosition > 0)
        statement.bindPointer(maskPosition, const_cast<QueueMask*>(mask), queueMask::pointerType);
    // A COUNT query gives one row even when nothing matches, so any other result of the step is an
    // error and not a count of zero.
    if (statement.step() == SQLITE_ROW)
        return statement.int64Value(0);
    if (failed)
        *failed = true;
    return 0;
}

// Collects the first column of each row and drops NULLs, so the result can be shorter than the row
// count. Like queryCount it expects the caller to hold queue_.
std::vector<std::string> SQLiteHistoryDatabase::queryTexts(const std::string& sql,
                                                           const std::vector<Binding>& bindings) {
    std::vector<std::string> texts;
    auto statement = prepare(sql);
    if (!statement)
        return texts;
    statement.bindAll(bindings);
    while (statement.step() == SQLITE_ROW)
        if (auto text = statement.text(0))
            texts.push_back(std::move(*text));
    return texts;
}

std::vector<CustomTag> SQLiteHistoryDatabase::fetchAllFolders() {
    std::lock_guard lock(queue_);
    std::vector<CustomTag> tags;
    auto statement = prepare("SELECT id, name, created_at FROM folders ORDER BY created_at ASC;");
    if (!statement)
        return tags;
    while (statement.step() == SQLITE_ROW) {
        const auto idText = statement.text(0);
        const auto id = idText ? Uuid::parse(*idText) : std::nullopt;
        auto name = statement.text(1);
        // A row whose id does not parse or whose name is NULL is left out, and the remaining tags
        // are still returned in order of creation.
        if (id && name)
            tags.push_back(
                {*id, std::move(*name), Date::fromSecondsSince1970(statement.doubleValue(2))});
    }
    return tags;
}

bool SQLiteHistoryDatabase::insertFolder(const CustomTag& tag) {
    std::lock_guard lock(queue_);
    // Inserting a tag whose unique key is already stored replaces that row, so the name and the
    // creation date are both overwritten.
    return write("INSERT OR REPLACE INTO folders (id, name, created_at) VALUES (?, ?, ?);",
                 {tag.id.toString(), tag.name, tag.createdAt.secondsSince1970});
}

bool SQLiteHistoryDatabase::updateFolder(const Uuid& id, std::string_view name) {
    std::lock_guard lock(queue_);
    return write("UPDATE folders SET name = ? WHERE id = ?;", {std::string(name), id.toString()});
}

bool SQLiteHistoryDatabase::deleteFolder(const Uuid& id) {
    std::lock_guard lock(queue_);
    // The id is written into the SQL text as a quoted literal because execWrite is given no
    // bindings.
    const std::string quoted = historySql::quotedId(id);
    const bool untagged =
        execWrite("UPDATE items SET folder_id = NULL WHERE folder_id = " + quoted + ";");
    // The call stands before `&& untagged` so that short-circuiting can't skip it: the tag's row
    // is deleted even if the update failed, and the result is true only when both statements
    // succeeded.
    return execWrite("DELETE FROM folders WHERE id = " + quoted + ";") && untagged;
}

// Without a tag, NULL is stored, which takes the item out of its tag and makes it open to the
// unprotected clears and prunes below, unless it is a favorite.
bool SQLiteHistoryDatabase::setItemFolder(const Uuid& itemID, const std::optional<Uuid>& tagID) {
    std::lock_guard lock(queue_);
    return write("UPDATE items SET folder_id = ? WHERE id = ?;",
                 {tagID ? Binding(tagID->toString()) : Binding(nullptr), itemID.toString()});
}

bool SQLiteHistoryDatabase::setItemsFolder(const std::vector<Uuid>& itemIDs,
                                           const std::optional<Uuid>& tagID) {
    // An empty list is a success with nothing to do, and it returns before taking the lock.
    if (itemIDs.empty())
        return true;
    const std::string ids = historySql::quotedIdList(itemIDs);
    std::lock_guard lock(queue_);
    if (tagID)
        return execWrite("UPDATE items SET folder_id = " + historySql::quotedId(*tagID) +
                         " WHERE id IN (" + ids + ");");
    return execWrite("UPDATE items SET folder_id = NULL WHERE id IN (" + ids + ");");
}

std::int64_t SQLiteHistoryDatabase::count(const std::optional<ItemKind>& kind,
                                          const std::optional<std::string>& app,
                                          const std::optional<Uuid>& tag, ItemCategory category,
                                          const QueueMask* mask, bool* failed) {
    // The query text is built before the lock is taken, so queue_ is held only for the database
    // work. The nullopt in the fifth place means the count has no upper bound.
    const auto query = historySql::countQuery(kind, app, tag, category, std::nullopt, mask);
    std::lock_guard lock(queue_);
    return queryCount(query.sql, query.bindings, mask, query.maskPosition, failed);
}

std::int64_t SQLiteHistoryDatabase::countUpTo(std::int64_t atMost,
                                              const std::optional<std::string>& app,
                                              const std::optional<Uuid>& tag, ItemCategory category,
                                              const QueueMask* mask, bool* failed) {
    // Same query as count(), but for items of any kind and with `atMost` as the bound.
    const auto query = historySql::countQuery(std::nullopt, app, tag, category, atMost, mask);
    std::lock_guard lock(queue_);
    return queryCount(query.sql, query.bindings, mask, query.maskPosition, failed);
}

namespace {

// The WHERE text of `conditions`, with the mask's condition added when it has one.
std::string whereWithMask(std::vector<std::string> conditions, std::vector<Binding>& bindings,
                          const QueueMask* mask, int& maskPosition) {
    maskPosition = 0;
    if (mask && !mask->empty())
        maskPosition = queueMask::addCondition(*mask, "", conditions, bindings);
    std::string where;
    for (const auto& condition : conditions)
        where += (where.empty() ? " WHERE " : " AND ") + condition;
    return where;
}

} // namespace

// Compares the span of rowids with the limit instead of counting. With rowids from 5 to 104 the
// span is 104 - 5 + 1 = 100, even if rows in between were deleted. In an empty table min and max
// are NULL, and coalesce turns the result into 0.
bool SQLiteHistoryDatabase::countsApart() {
    std::lock_guard lock(queue_);
    // At most this many rows lie between the oldest and the newest. Each in a query of its
    // own: SQLite looks up a lone min() or max() in the table's tree, and scans it for both.
    return queryCount("SELECT coalesce((SELECT max(rowid) FROM items) - "
                      "(SELECT min(rowid) FROM items) + 1, 0);",
                      {}) > countedAtOnce_;
}

void SQLiteHistoryDatabase::setCountedAtOnceRows(std::int64_t rows) {
    // countsApart() reads this value under the same lock.
    std::lock_guard lock(queue_);
    countedAtOnce_ = rows;
}

std::int64_t SQLiteHistoryDatabase::countSource(const std::optional<std::string>& sourceBundleID,
                                                const QueueMask* mask) {
    auto bindings = sourceBindings(sourceBundleID);
    int maskPosition = 0;
    const auto where =
        whereWithMask({historySql::sourceCondition(sourceBundleID)}, bindings, mask, maskPosition);
    std::lock_guard lock(queue_);
    return queryCount("SELECT COUNT(*) FROM items" + where + ";", bindings, mask, maskPosition);
}

bool SQLiteHistoryDatabase::contains(const Uuid& id) {
    std::lock_guard lock(queue_);
    return queryCount("SELECT COUNT(*) FROM items WHERE id = ?;", {id.toString()}) > 0;
}

// Follows the steps of queryCount, but reads many rows. When `failed` is set, the returned counts
// may be incomplete and should not be taken as the whole list.
std::vector<SourceCount> SQLiteHistoryDatabase::sourceCounts(const QueueMask* mask, bool* failed) {
    const auto query = historySql::sourceCountsQuery(mask);
    std::lock_guard lock(queue_);
    std::vector<SourceCount> counts;
    auto statement = prepare(query.sql);
    if (!statement) {
        if (failed && db_)
            *failed = true;
        return counts;
    }
    statement.bindAll(query.bindings);
    if (query.maskPosition > 0)
        statement.bindPointer(query.maskPosition, const_cast<QueueMask*>(mask),
                              queueMask::pointerType);
    if (!readSourceCounts(statement, counts) && failed)
        *failed = true;
    return counts;
}

// Fills in only the fields selected here; the rest of each item keeps its default values. Ids with
// no row are missing from the result, a repeated id gives one item, and the order is not that of
// `ids`, so match the results by id and not by position.
std::vector<ClipboardItem> SQLiteHistoryDatabase::storedStates(const std::vector<Uuid>& ids) {
    std::vector<ClipboardItem> states;
    if (ids.empty())
        return states;
    std::lock_guard lock(queue_);
    auto statement = prepare(std::string("SELECT id, kind, is_favorite, folder_id, "
                                         "source_bundle_id, source_app_name FROM items WHERE ") +
                             amongIds + ";");
    if (!statement)
        return states;
    statement.bindText(1, idArray(ids));
    while (statement.step() == SQLITE_ROW) {
        const auto id = Uuid::parse(statement.text(0).value_or(""));
        const auto kind = itemKindFromRawValue(statement.text(1).value_or(""));
        // An item without a readable id or a known kind can't be represented, so its row is
        // skipped and the others are still returned.
        if (!id || !kind)
            continue;
        ClipboardItem state;
        state.id = *id;
        state.kind = *kind;
        state.isFavorite = statement.intValue(2) != 0;
        if (const auto folder = statement.text(3))
            state.folderID = Uuid::parse(*folder);
        state.sourceBundleID = statement.text(4);
        state.sourceAppName = statement.text(5);
        states.push_back(std::move(state));
    }
    return states;
}

std::vector<std::string>
SQLiteHistoryDatabase::imageFilenames(const std::optional<std::string>& sourceBundleID) {
    std::lock_guard lock(queue_);
    return queryTexts("SELECT image_filename FROM items WHERE " +
                          historySql::sourceCondition(sourceBundleID) +
                          " AND image_filename IS NOT NULL;",
                      sourceBindings(sourceBundleID));
}

// Deletes by source alone: favorites and tagged items of that source go too. The image names have
// to be read with imageFilenames() beforehand, as they are gone with the rows.
bool SQLiteHistoryDatabase::clearSource(const std::optional<std::string>& sourceBundleID) {
    std::lock_guard lock(queue_);
    return write("DELETE FROM items WHERE " + historySql::sourceCondition(sourceBundleID) + ";",
                 sourceBindings(sourceBundleID));
}

bool SQLiteHistoryDatabase::clearAll() {
    std::lock_guard lock(queue_);
    // With no index in place and none due to be built there is nothing to keep in step, so a
    // single statement does without an explicit transaction.
    if (!searchIndexReady_ && !searchIndexBuildOwed_)
        return execWrite("DELETE FROM items;");
    // IMMEDIATE takes the write lock at the start, so a busy database shows up here, before any
    // row is touched. Rows and index then change together or not at all.
    if (!execWrite("BEGIN IMMEDIATE;"))
        return false;
    if (!execWrite("DELETE FROM items;")) {
        exec("ROLLBACK;");
        return false;
    }
    // With no row left, the index is emptied whole; should that fail, the deleted rows stay
    // listed and are indexed later.
    const bool cleared = searchIndex::clear(db_);
    if (!execWrite("COMMIT;")) {
        exec("ROLLBACK;");
        return false;
    }
    // The flags change only after the commit, since a rollback would bring back the old rows and
    // index entries. An empty index over an empty table is complete, so it counts as ready and no
    // build is owed any more.
    if (cleared) {
        searchIndexReady_ = true;
        searchIndexBuildOwed_ = false;
    }
    return true;
}

bool SQLiteHistoryDatabase::deleteSelected(const std::vector<Uuid>& ids,
                                           const ClearSelection& selection) {
    if (ids.empty())
        return true;
    std::string sql = std::string("DELETE FROM items WHERE ") + amongIds;
    // The id array belongs to the first placeholder; a source value, if there is one, has to
    // follow it because its condition is appended after.
    std::vector<Binding> bindings{idArray(ids)};
    switch (selection.kind) {
    case ClearSelection::Kind::everything:
        break;
    // The state is tested again within the delete itself, so a listed item that has become a
    // favorite or got a tag in the meantime stays.
    case ClearSelection::Kind::unprotected:
        sql += " AND is_favorite = 0 AND folder_id IS NULL";
        break;
    case ClearSelection::Kind::source:
        sql += " AND " + historySql::sourceCondition(selection.sourceBundleID);
        for (auto& binding : sourceBindings(selection.sourceBundleID))
            bindings.push_back(std::move(binding));
        break;
    }
    std::lock_guard lock(queue_);
    return write(sql + ";", bindings);
}

// Unprotected means neither a favorite nor tagged; the same pair of conditions decides what the
// unprotected clears and the prunes may delete.
std::int64_t SQLiteHistoryDatabase::unprotectedCount(const QueueMask* mask) {
    std::vector<Binding> bindings;
    int maskPosition = 0;
    const auto where =
        whereWithMask({"is_favorite = 0", "folder_id IS NULL"}, bindings, mask, maskPosition);
    std::lock_guard lock(queue_);
    return queryCount("SELECT COUNT(*) FROM items" + where + ";", bindings, mask, maskPosition);
}

namespace {

// The condition of the rows a clear takes, with its bindings.
std::string selectionCondition(const ClearSelection& selection, std::vector<Binding>& bindings) {
    switch (selection.kind) {
    case ClearSelection::Kind::everything:
        // A condition that is true for every row, so callers can join it with others without a
        // special case.
        return "1";
    case ClearSelection::Kind::unprotected:
        // The age limit is strict: an item created exactly at `olderThan` is kept.
        if (selection.olderThan) {
            bindings.emplace_back(*selection.olderThan);
            return "is_favorite = 0 AND folder_id IS NULL AND created_at < ?";
        }
        return "is_favorite = 0 AND folder_id IS NULL";
    case ClearSelection::Kind::source:
        // IS, unlike =, also matches NULL with NULL. So one text with one placeholder serves both
        // a given source and the items that have none.
        bindings.emplace_back(textOrNull(selection.sourceBundleID));
        return "source_bundle_id IS ?";
    }
    // Reached only for a value outside the enum; the condition is then false for every row and
    // nothing is taken.
    return "0";
}

} // namespace

std::vector<Uuid> SQLiteHistoryDatabase::selectedIds(const ClearSelection& selection,
                                                     const QueueMask* mask) {
    std::vector<Binding> bindings;
    int maskPosition = 0;
    // selectionCondition() runs before the body of whereWithMask(), so its binding comes ahead of
    // the mask's, as the placeholders do in the text.
    const auto where =
        whereWithMask({selectionCondition(selection, bindings)}, bindings, mask, maskPosition);
    std::lock_guard lock(queue_);
    std::vector<Uuid> ids;
    auto statement = prepare("SELECT id FROM items" + where + ";");
    if (!statement)
        return ids;
    statement.bindAll(bindings);
    if (maskPosition > 0)
        statement.bindPointer(maskPosition, const_cast<QueueMask*>(mask), queueMask::pointerType);
    while (statement.step() == SQLITE_ROW)
        if (auto id = Uuid::parse(statement.text(0).value_or("")))
            ids.push_back(*id);
    return ids;
}

// Deletes what the selection takes minus `spared`, plus `taken`, and returns the image names of
// the deleted rows. nullopt means nothing was deleted; an empty list means the clear succeeded but
// no deleted row had an image.
std::optional<std::vector<std::string>>
SQLiteHistoryDatabase::clearRows(const ClearSelection& selection, const std::vector<Uuid>& spared,
                                 const std::vector<Uuid>& taken) {
    std::lock_guard lock(queue_);
    std::vector<Binding> bindings;
    std::string condition = "(" + selectionCondition(selection, bindings) + ")";
    if (!spared.empty()) {
        condition += std::string(" AND NOT ") + amongIds;
        bindings.emplace_back(idArray(spared));
    }
    // AND binds tighter than OR, so `taken` wins over both the selection and `spared`: an id in
    // both lists is deleted. Values are added in the order selection, spared, taken, matching the
    // placeholders.
    if (!taken.empty()) {
        condition += std::string(" OR ") + amongIds;
        bindings.emplace_back(idArray(taken));
    }
    if (!execWrite("BEGIN IMMEDIATE;"))
        return std::nullopt;
    // Read inside the transaction and with the same condition as the delete, so the names belong
    // to exactly the rows that go. The outer parentheses keep the OR from escaping the image test.
    std::vector<std::string> names = queryTexts("SELECT image_filename FROM items WHERE (" +
                                                    condition + ") AND image_filename IS NOT NULL;",
                                                bindings);
    // `taken` plays no part here: if everything goes and nothing is spared, it can't add a row.
    const bool everything = selection.kind == ClearSelection::Kind::everything && spared.empty();
    bool deleted = write("DELETE FROM items WHERE " + condition + ";", bindings);
    // With no row left, the index is emptied whole, where taking each row out costs seconds;
    // should that fail, the deleted rows stay listed and the upkeep takes them out.
    if (deleted && everything && searchIndexReady_)
        searchIndex::clear(db_);
    if (deleted && execWrite("COMMIT;"))
        return names;
    // Reached when the delete or the commit failed. The names are dropped too, because their rows
    // are still there and need their files.
    exec("ROLLBACK;");
    return std::nullopt;
}

ClearUnprotectedResult SQLiteHistoryDatabase::clearUnprotected() {
    std::lock_guard lock(queue_);
    // The names must be read before the delete. The lock is held across both, so no other method
    // here can change the rows in between.
    auto names = queryTexts("SELECT image_filename FROM items WHERE is_favorite = 0 AND folder_id "
                            "IS NULL AND image_filename IS NOT NULL;",
                            {});
    auto statement = prepare("DELETE FROM items WHERE is_favorite = 0 AND folder_id IS NULL;");
    // Without a finished delete the rows are still there, so no image file may go.
    if (!statement ? !noteFailure(SQLITE_ERROR) : !noteResult(statement.step()))
        return {0, {}, false};
    // sqlite3_changes() tells the rows of the latest finished write on this connection, so no
    // other write may come between the delete and this call.
    return {sqlite3_changes(db_), std::move(names)};
}

// Uses the same conditions as pruneOlderThan(), so it has to be called before it, with the same
// date, to learn which files belong to the rows about to go.
std::vector<std::string> SQLiteHistoryDatabase::imageFilenames(Date olderThan) {
    std::lock_guard lock(queue_);
    return queryTexts("SELECT image_filename FROM items\nWHERE image_filename IS NOT NULL AND "
                      "is_favorite = 0\n  AND folder_id IS NULL AND created_at < ?;",
                      {olderThan.secondsSince1970});
}

std::vector<Uuid> SQLiteHistoryDatabase::pruneOlderThan(Date date) {
    std::lock_guard lock(queue_);
    std::vector<Uuid> ids;
    // The ids are collected first because the delete itself reports none. Both statements use the
    // same conditions and date under one lock, so they cover the same rows.
    for (const auto& text : queryTexts("SELECT id FROM items\nWHERE is_favorite = 0\n  AND "
                                       "folder_id IS NULL\n  AND created_at < ?;",
                                       {date.secondsSince1970}))
        if (auto id = Uuid::parse(text))
            ids.push_back(*id);
    if (ids.empty())
        return ids;
    auto statement = prepare("DELETE FROM items\nWHERE is_favorite = 0\n  AND folder_id IS "
                             "NULL\n  AND created_at < ?;");
    if (!statement) {
        noteFailure(SQLITE_ERROR);
        return {};
    }
    statement.bindDouble(1, date.secondsSince1970);
    // Rows that are still there must not be reported (their image files would go).
    if (!noteResult(statement.step()))
        return {};
    return ids;
}

bool SQLiteHistoryDatabase::pruneToCapacity(std::int64_t count) {
    // A count below 1 and the largest 64-bit value both mean that no limit applies: nothing is
    // deleted, and 0 does not empty the history.
    if (count < 1 || count == std::numeric_limits<std::int64_t>::max())
        return true;
    std::lock_guard lock(queue_);
    // The inner query picks the newest `count` unprotected rows and the delete takes the other
    // unprotected ones. Favorites and tagged items neither count nor go: with a count of 3, five
    // unprotected items and two favorites, the two oldest unprotected items are deleted and five
    // rows remain.
    auto statement = prepare("DELETE FROM items\nWHERE is_favorite = 0\n  AND folder_id IS NULL\n "
                             " AND id NOT IN (\n      SELECT id FROM items\n      WHERE "
                             "is_favorite = 0\n        AND folder_id IS NULL\n      ORDER BY "
                             "created_at DESC\n      LIMIT ?\n  );");
    if (!statement)
        return noteFailure(SQLITE_ERROR);
    // The value is bound as an int, so a larger count is capped first: 3,000,000,000 becomes
    // 2,147,483,647 instead of wrapping to a negative number, which SQLite would read as no limit.
    statement.bindInt(
        1, static_cast<int>(std::min<std::int64_t>(count, std::numeric_limits<int>::max())));
    return noteResult(statement.step());
}

} // namespace tandle
