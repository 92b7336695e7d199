// The item statements of the history database: reading, page queries, writing.
#include "core/storage/SQLiteHistoryDatabase.h"

#include "core/storage/HistorySql.h"
#include "core/storage/ItemRow.h"
#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/TextHead.h"
#include "core/support/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace tandle {

namespace {

std::string selectItems(const std::string& tail) {
    return std::string("SELECT ") + historySql::itemColumns + tail;
}

// What SQLite's substr(text, 1, 64) gives, without SQLite reading the whole text for it (a
// function of a bound text makes it copy the text to end it with a NUL): characters as SQLite
// counts them, up to a NUL.
std::string_view sqlHead(std::string_view text) {
    std::size_t end = 0;
    for (int characters = 0; characters < 64 && end < text.size() && text[end] != '\0';
         ++characters) {
        if (static_cast<unsigned char>(text[end++]) >= 0xc0)
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80)
                ++end;
    }
    return text.substr(0, end);
}

// The most rows listed and not indexed yet that a search within the main thread's budget compares
// beside what the index offers: the writer indexes its changes between them, so there are a few.
constexpr searchIndex::Work listedWithinBudget{200, 1024 * 1024};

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
                                                             bool cut, const QueueMask* mask,
                                                             int maskPosition, bool* failed) {
    std::vector<ClipboardItem> items;
    auto statement = prepare(sql);
    if (!statement) {
        // Without a file there is nothing to find: not a failed read.
        if (failed && db_)
            *failed = true;
        return items;
    }
    statement.bindAll(bindings);
    if (maskPosition > 0)
        statement.bindPointer(maskPosition, const_cast<QueueMask*>(mask), queueMask::pointerType);
    TextHeadReader heads(db_, *statements_);
    int result = SQLITE_ROW;
    while ((result = statement.step()) == SQLITE_ROW)
        if (auto item = itemRow::decode(statement, cut ? &heads : nullptr))
            items.push_back(std::move(*item));
    if (failed && result != SQLITE_DONE)
        *failed = true;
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
    const std::optional<ClipboardItem>& olderThan, const std::optional<ClipboardItem>& newerThan,
    const QueueMask* mask) {
    auto request = PageRequest::make(limit, app, tag, category, searchQuery, olderThan, newerThan);
    if (mask && !mask->empty())
        request.mask = std::make_shared<const QueueMask>(*mask);
    std::lock_guard lock(queue_);
    return searchPageLocked(request, PageReach::whole).items;
}

std::optional<std::vector<ClipboardItem>>
SQLiteHistoryDatabase::fetchWholePage(const PageRequest& request) {
    std::lock_guard lock(queue_);
    auto attempt = searchPageLocked(request, PageReach::whole);
    if (attempt.failed)
        return std::nullopt;
    return std::move(attempt.items);
}

PageAttempt SQLiteHistoryDatabase::fetchPageWithinBudget(const PageRequest& request) {
    std::lock_guard lock(queue_);
    auto attempt = searchPageLocked(request, PageReach::withinBudget);
    // A page that failed here is read apart rather than shown as no match.
    if (attempt.failed) {
        attempt.items.clear();
        attempt.complete = false;
    }
    return attempt;
}

void SQLiteHistoryDatabase::setReadBudget(std::chrono::steady_clock::duration budget) {
    std::lock_guard lock(queue_);
    readBudget_ = budget;
}

PageAttempt SQLiteHistoryDatabase::searchPageLocked(const PageRequest& request, PageReach reach) {
    // The main thread's share ends at its budget, whatever the query; the rest is read apart.
    if (reach != PageReach::whole)
        deadline_.start(readBudget_);
    const auto& folded = request.foldedQuery;
    const bool narrows =
        !folded.empty() && (searchIndex::canNarrow(folded) || searchIndex::termsEnd(folded));
    // One snapshot for the search's statements: the writer commits meanwhile.
    const bool snapshot = reader_ && db_ && execChecked("BEGIN;");
    // The reader compares the rows listed and not indexed yet beside what the index offers: on
    // the main thread only a few short ones (the writer's last changes, before its upkeep).
    bool indexUsable = narrows && searchIndexIsCurrent();
    // An index not trusted yet (its comparison with the rows or its build owed) still offers
    // most matches at once: the main thread lists those, and the page is read apart.
    if (narrows && reader_ && !searchIndexReady_ && reach == PageReach::withinBudget)
        reach = PageReach::provisional;
    if (narrows && reader_ && searchIndexReady_ && !indexUsable) {
        if (reach == PageReach::whole) {
            indexUsable = true;
        } else {
            const auto listed =
                searchIndex::ListedPart::measure(db_, listedWithinBudget, statements_.get());
            indexUsable = listed && listed->rowsWhole && listed->longRows.empty() &&
                          listed->work.rows <= listedWithinBudget.rows;
        }
    }
    PageAttempt attempt;
    {
        TextHeadReader heads(db_, *statements_);
        attempt = searchPage([this](const std::string& sql) { return prepare(sql); }, heads,
                             request, indexUsable, reach, nullptr,
                             reach == PageReach::whole ? nullptr : &deadline_);
    }
    deadline_.lift();
    if (snapshot && !execChecked("COMMIT;"))
        exec("ROLLBACK;");
    return attempt;
}

bool SQLiteHistoryDatabase::hasSearchIndex() const {
    std::lock_guard lock(queue_);
    return searchIndexReady_;
}

bool SQLiteHistoryDatabase::searchIndexServesReads() const {
    std::lock_guard lock(queue_);
    // While a build is owed, every row the index does not hold as it is is listed for it; until
    // it is compared with the rows, it may hold rows under numbers they no longer have.
    return (searchIndexReady_ || searchIndexBuildOwed_) && !searchIndexCheckOwed_;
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

std::optional<ClipboardItem> SQLiteHistoryDatabase::fetchText(std::string_view text,
                                                              const QueueMask* mask, bool* failed) {
    std::lock_guard lock(queue_);
    // The rows that begin as the text does, then only those of its size compared whole: SQLite
    // reads a value whole to compare it, and a long text that begins as a stored one (a log
    // copied again once it has grown) would have it read all of the stored one.
    std::string sql = std::string("SELECT i.rowid") + historySql::fetchTextCandidates;
    std::vector<std::string> conditions;
    std::vector<Binding> bindings;
    int maskPosition = 0;
    if (mask && !mask->empty()) {
        // The row's id is read before its text: a row the store answers for is not compared.
        maskPosition = queueMask::addCondition(*mask, "i.", conditions, bindings);
        for (const auto& condition : conditions)
            sql += " AND " + condition;
    }
    sql += ';';
    std::vector<std::int64_t> candidates;
    {
        auto statement = prepare(sql);
        if (!statement) {
            // Without a file there is nothing to find: not a failed read.
            if (failed && db_)
                *failed = true;
            return std::nullopt;
        }
        // ?1 is numbered; the mask's parameters follow it.
        for (std::size_t i = 0; i < bindings.size(); ++i)
            statement.bind(static_cast<int>(i) + 2, bindings[i]);
        if (maskPosition > 0)
            statement.bindPointer(maskPosition + 1, const_cast<QueueMask*>(mask),
                                  queueMask::pointerType);
        statement.bindTextInPlace(1, sqlHead(text));
        int result = SQLITE_ROW;
        while ((result = statement.step()) == SQLITE_ROW)
            candidates.push_back(statement.int64Value(0));
        if (result != SQLITE_DONE) {
            if (failed)
                *failed = true;
            return std::nullopt;
        }
    }
    TextHeadReader sizes(db_, *statements_);
    for (const std::int64_t rowid : candidates) {
        // Read from the row's header alone; a text not stored as UTF-8 is compared whole.
        const auto stored = sizes.storedBytes(rowid);
        if (stored && *stored != static_cast<std::int64_t>(text.size()))
            continue;
        auto statement = prepare(selectItems(historySql::fetchTextRow));
        if (!statement) {
            if (failed)
                *failed = true;
            return std::nullopt;
        }
        statement.bindInt64(1, rowid);
        // Bound in place: the text compared may be tens of megabytes.
        statement.bindTextInPlace(2, text);
        const int result = statement.step();
        if (result == SQLITE_ROW)
            return itemRow::decode(statement);
        if (result != SQLITE_DONE) {
            if (failed)
                *failed = true;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<ClipboardItem> SQLiteHistoryDatabase::fetchFile(std::string_view filePath,
                                                              const QueueMask* mask, bool* failed) {
    std::lock_guard lock(queue_);
    std::vector<std::string> conditions{"i.kind = 'file'", "i.file_path = ?"};
    std::vector<Binding> bindings{std::string(filePath)};
    int maskPosition = 0;
    if (mask && !mask->empty())
        maskPosition = queueMask::addCondition(*mask, "i.", conditions, bindings);
    std::string where;
    for (const auto& condition : conditions)
        where += (where.empty() ? " WHERE " : " AND ") + condition;
    auto items = queryItems(selectItems(" FROM items i" + where + " LIMIT 1;"), bindings, false,
                            mask, maskPosition, failed);
    if (items.empty())
        return std::nullopt;
    return std::move(items.front());
}

std::vector<ClipboardItem> SQLiteHistoryDatabase::fetchFiles(bool* failed) {
    std::lock_guard lock(queue_);
    return queryItems(selectItems(" FROM items i WHERE i.kind = 'file';"), {}, false, nullptr, 0,
                      failed);
}

std::vector<ClipboardItem> SQLiteHistoryDatabase::fetchImages(std::int64_t byteCount,
                                                              const QueueMask* mask) {
    std::lock_guard lock(queue_);
    std::vector<std::string> conditions{"i.kind = 'image'",
                                        "(i.file_size = ? OR i.file_size IS NULL)"};
    std::vector<Binding> bindings{byteCount};
    int maskPosition = 0;
    if (mask && !mask->empty())
        maskPosition = queueMask::addCondition(*mask, "i.", conditions, bindings);
    std::string where;
    for (const auto& condition : conditions)
        where += (where.empty() ? " WHERE " : " AND ") + condition;
    return queryItems(selectItems(" FROM items i" + where + ";"), bindings, false, mask,
                      maskPosition);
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

bool SQLiteHistoryDatabase::recordFiles(const std::vector<ClipboardItem>& fresh,
                                        const std::vector<ClipboardItem>& moved) {
    if (fresh.empty() && moved.empty())
        return true;
    std::lock_guard lock(queue_);
    return insertBatchLocked(fresh, moved);
}

bool SQLiteHistoryDatabase::insertBatchLocked(const std::vector<ClipboardItem>& items,
                                              const std::vector<ClipboardItem>& moved) {
    if (!execWrite("BEGIN IMMEDIATE TRANSACTION;"))
        return false;
    bool stored = true;
    std::vector<ClipboardItem> again;
    for (const auto& record : moved) {
        if (!write("UPDATE items SET created_at = ?, source_bundle_id = ?, source_app_name = ? "
                   "WHERE id = ?;",
                   {record.createdAt.secondsSince1970, textOrNull(record.sourceBundleID),
                    textOrNull(record.sourceAppName), record.id.toString()})) {
            stored = false;
            break;
        }
        if (sqlite3_changes(db_) == 0) {
            ClipboardItem anew = record;
            anew.isFavorite = false;
            anew.folderID.reset();
            again.push_back(std::move(anew));
        }
    }
    if (stored) {
        auto statement = prepare(historySql::insertItem);
        if (!statement)
            stored = noteFailure(SQLITE_ERROR);
        for (const std::vector<ClipboardItem>* rows : {&items, &std::as_const(again)}) {
            for (const auto& item : *rows) {
                if (!stored)
                    break;
                statement.rewind();
                itemRow::bind(statement, item);
                stored = noteResult(statement.step());
            }
        }
    }
    // The batch's rows are indexed with it, so that the next search does not wait for them; on a
    // failure they stay listed and are indexed later. More than is indexed at once is left to a
    // build apart.
    if (stored && searchIndexReady_) {
        const auto part =
            searchIndex::ListedPart::measure(db_, searchIndex::catchUpLimit, statements_.get());
        if (part && part->fitsRows(searchIndex::catchUpLimit)) {
            // Pieces of long values left over go to a build apart.
            if (part->index(db_, nullptr, statements_.get()) && !part->whole)
                searchIndexBuildOwed_ = true;
        } else if (part) {
            searchIndexOutgrown();
        }
    }
    // A failed row undoes the whole batch, so the caller can keep its source and try again.
    if (stored && execWrite("COMMIT;"))
        return true;
    exec("ROLLBACK;");
    return false;
}

SQLiteHistoryDatabase::Promotion SQLiteHistoryDatabase::updateFields(const ClipboardItem& values,
                                                                     ItemFields fields) {
    std::vector<std::string> sets;
    std::vector<Binding> bindings;
    const auto set = [&](ItemFields field, const char* assignment, auto... bound) {
        if ((fields & field) == 0)
            return;
        sets.emplace_back(assignment);
        (bindings.emplace_back(std::move(bound)), ...);
    };
    set(itemField::createdAt, "created_at = ?", values.createdAt.secondsSince1970);
    set(itemField::source, "source_bundle_id = ?, source_app_name = ?",
        textOrNull(values.sourceBundleID), textOrNull(values.sourceAppName));
    set(itemField::favorite, "is_favorite = ?", std::int64_t{values.isFavorite ? 1 : 0});
    set(itemField::folder, "folder_id = ?",
        values.folderID ? Binding(values.folderID->toString()) : Binding(nullptr));
    set(itemField::text, "text = ?", textOrNull(values.text));
    set(itemField::ocrText, "ocr_text = ?", textOrNull(values.ocrText));
    set(itemField::originalPath, "original_path = ?", textOrNull(values.originalPath));
    set(itemField::imagePixelSize, "image_pixel_size = ?", textOrNull(values.imagePixelSize));
    if (sets.empty())
        return Promotion::moved; // nothing to write
    std::lock_guard lock(queue_);
    std::string sql = "UPDATE items SET ";
    for (std::size_t i = 0; i < sets.size(); ++i)
        sql += (i > 0 ? ", " : "") + sets[i];
    bindings.emplace_back(values.id.toString());
    if (!write(sql + " WHERE id = ?;", bindings))
        return Promotion::failed;
    return sqlite3_changes(db_) > 0 ? Promotion::moved : Promotion::absent;
}

bool SQLiteHistoryDatabase::toggleFavorite(const Uuid& id, bool isFavorite) {
    std::lock_guard lock(queue_);
    return write("UPDATE items SET is_favorite = ? WHERE id = ?;",
                 {std::int64_t{isFavorite ? 1 : 0}, id.toString()});
}

bool SQLiteHistoryDatabase::updateText(const Uuid& id, std::string_view text) {
    std::lock_guard lock(queue_);
    auto statement = prepare("UPDATE items SET text = ? WHERE id = ?;");
    if (!statement)
        return noteFailure(SQLITE_ERROR);
    // Bound in place: the text may be tens of megabytes, and is not copied for the step.
    statement.bindTextInPlace(1, text);
    statement.bindText(2, id.toString());
    return noteResult(statement.step());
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
