#include "core/storage/HistorySql.h"

#include "core/model/ClipboardItem.h"
#include "core/model/ItemCategory.h"
#include "core/storage/SearchIndex.h"
#include "core/support/Unicode.h"

#include <algorithm>

namespace tandle::historySql {

const char* const schemaScript =
    "CREATE TABLE IF NOT EXISTS items (\n    id TEXT PRIMARY KEY,\n    kind TEXT NOT NULL,\n    "
    "text TEXT,\n    ocr_text TEXT,\n    image_filename TEXT,\n    file_path TEXT,\n    file_name "
    "TEXT,\n    file_size INTEGER,\n    created_at REAL NOT NULL,\n    source_bundle_id TEXT,\n  "
    "  source_app_name TEXT,\n    original_path TEXT,\n    is_favorite INTEGER NOT NULL DEFAULT "
    "0,\n    image_pixel_size TEXT,\n    folder_id TEXT\n);\nCREATE INDEX IF NOT EXISTS "
    "idx_items_created_at ON items(created_at DESC, id DESC);\nCREATE INDEX IF NOT EXISTS "
    "idx_items_is_favorite ON items(is_favorite);\nCREATE INDEX IF NOT EXISTS idx_items_kind ON "
    "items(kind);\nCREATE INDEX IF NOT EXISTS idx_items_source_bundle_id ON "
    "items(source_bundle_id);\n\nCREATE TABLE IF NOT EXISTS folders (\n    id TEXT PRIMARY "
    "KEY,\n    name TEXT NOT NULL,\n    created_at REAL NOT NULL\n);\nCREATE INDEX IF NOT EXISTS "
    "idx_folders_created_at ON folders(created_at ASC);";

const char* const migrationIndexes[3] = {
    "CREATE INDEX IF NOT EXISTS idx_items_is_favorite ON items(is_favorite);",
    "CREATE INDEX IF NOT EXISTS idx_items_folder_id ON items(folder_id);",
    "CREATE INDEX IF NOT EXISTS idx_items_created_id ON items(created_at DESC, id DESC);",
};

const char* const textPrefixIndex = "CREATE INDEX IF NOT EXISTS idx_items_text_prefix ON "
                                    "items(substr(text, 1, 64)) WHERE kind = 'text';";

// Led by the id, which a row stores before its text, so a row is found here from its own first
// columns.
const char* const listingIndex =
    "CREATE INDEX IF NOT EXISTS idx_items_listing ON items(id, created_at, kind, is_favorite, "
    "folder_id, source_bundle_id, source_app_name, file_name, file_path, file_size, "
    "image_filename, image_pixel_size, original_path);";

// The prefix test follows from the full one, so it only narrows the rows compared: ?1 is the text
// cut as substr cuts the column, by characters (stopping at a NUL), worked out by the caller:
// substr of the bound text would have SQLite copy all of it.
const char* const fetchTextCandidates =
    " FROM items i WHERE i.kind = 'text' AND substr(i.text, 1, 64) = ?1";
const char* const fetchTextRow = " FROM items i WHERE i.rowid = ?1 AND i.text = ?2 LIMIT 1;";

const char* const itemColumns =
    "i.id, i.kind, i.text, i.ocr_text, i.image_filename, i.file_path, i.file_name, "
    "i.file_size,\ni.created_at, i.source_bundle_id, i.source_app_name, i.original_path, "
    "i.is_favorite, i.image_pixel_size, i.folder_id";

const char* const pageColumns =
    "i.id, i.kind, NULL, NULL, i.image_filename, i.file_path, i.file_name, i.file_size,\n"
    "i.created_at, i.source_bundle_id, i.source_app_name, i.original_path, i.is_favorite, "
    "i.image_pixel_size, i.folder_id,\ntypeof(i.text), i.rowid";

const char* const insertItem =
    "INSERT OR REPLACE INTO items (\n    id, kind, text, ocr_text, image_filename, file_path, "
    "file_name, file_size,\n    created_at, source_bundle_id, source_app_name, original_path, "
    "is_favorite, image_pixel_size, folder_id\n) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?);";

namespace {

// The exact test: the folded query occurs in one of the six folded values.
const char* const searchExpression =
    "tandle_match(?, i.text, i.ocr_text, i.file_name, i.file_path, i.source_app_name, f.name)";

const char* const tagCandidates = "SELECT rowid FROM items WHERE folder_id IN (SELECT id FROM "
                                  "folders WHERE tandle_match(?, name))";
const char* const indexCandidates =
    "SELECT rowid AS r FROM items_search WHERE items_search MATCH ?";
const char* const termCandidates =
    "SELECT doc AS r FROM temp.items_search_terms WHERE term >= ? AND term < ?";
const char* const longCandidates = "SELECT item_rowid FROM items_search_long";
// Rows changed since the index last took them in: compared whole until the writer's upkeep has.
const char* const listedCandidates = "SELECT item_rowid FROM items_search_pending";

// The condition a category adds (none for All); `prefix` names the items table's alias.
std::optional<std::string> categoryCondition(ItemCategory category, const std::string& prefix) {
    switch (category) {
    case ItemCategory::all:
        return std::nullopt;
    case ItemCategory::favorites:
        return prefix + "is_favorite = 1";
    case ItemCategory::images:
        return prefix + "kind = 'image'";
    case ItemCategory::files:
        return prefix + "kind = 'file'";
    case ItemCategory::tags:
        return prefix + "folder_id IS NOT NULL";
    }
    return std::nullopt;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

// Filters shared by pages and counts: the tag wins over the category.
void addTagOrCategory(std::vector<std::string>& conditions, std::vector<Binding>& bindings,
                      const std::optional<Uuid>& tag, ItemCategory category,
                      const std::string& prefix, const std::string& categoryPrefix) {
    if (tag) {
        conditions.push_back(prefix + "folder_id = ?");
        bindings.emplace_back(tag->toString());
    } else if (auto condition = categoryCondition(category, categoryPrefix)) {
        conditions.push_back(*condition);
    }
}

// The rows a search index offers for a folded query, with the items of tags whose name
// matches; adds its bindings. `join` is UNION or UNION ALL.
std::string candidates(const std::string& foldedQuery, SearchRows rows, const char* join,
                       std::vector<Binding>& bindings,
                       const std::optional<std::string>& indexMatch = std::nullopt) {
    if (rows == SearchRows::index) {
        bindings.emplace_back(indexMatch ? *indexMatch : searchIndex::matchExpression(foldedQuery));
    } else {
        const auto terms = searchIndex::indexedQuery(foldedQuery);
        bindings.emplace_back(terms);
        bindings.emplace_back(searchIndex::termsEnd(terms).value_or(""));
    }
    bindings.emplace_back(foldedQuery);
    return std::string(rows == SearchRows::index ? indexCandidates : termCandidates) + "\n" + join +
           "\n" + tagCandidates + "\n" + join + "\n" + longCandidates + "\n" + join + "\n" +
           listedCandidates;
}

} // namespace

Query candidateQuery(const std::string& foldedQuery, const std::optional<std::string>& indexMatch) {
    Query query;
    const auto rows = searchIndex::canNarrow(foldedQuery) ? SearchRows::index : SearchRows::terms;
    // Repeats are dropped by the reader, so SQLite need not sort them out.
    query.sql = candidates(foldedQuery, rows, "UNION ALL", query.bindings, indexMatch) + ";";
    return query;
}

Query trigramRowsQuery(const std::string& trigram, std::int64_t atMost) {
    Query query;
    query.sql = "SELECT count(*) FROM (SELECT 1 FROM items_search WHERE items_search MATCH ? "
                "LIMIT ?);";
    query.bindings = {searchIndex::matchExpression(std::vector<std::string>{trigram}), atMost};
    return query;
}

Query pageQuery(std::int64_t limit, const std::optional<std::string>& app,
                const std::optional<Uuid>& tag, ItemCategory category,
                const std::string& foldedQuery, const std::optional<ClipboardItem>& olderThan,
                const std::optional<ClipboardItem>& newerThan, SearchRows rows,
                const std::optional<RowKey>& rangeEnd, bool excludes, bool decidedLongRows,
                const QueueMask* mask) {
    Query query;
    query.ascending = !olderThan && newerThan;
    const char* direction = query.ascending ? "ASC" : "DESC";
    const ClipboardItem* cursor = olderThan ? &*olderThan : newerThan ? &*newerThan : nullptr;
    // A row value, not "a < ? OR (a = ? AND b < ?)": SQLite turns only this form into a
    // range of the (created_at, id) index, so a deep page does not scan every newer row.
    const auto cursorCondition = [&](const std::string& prefix) {
        return "(" + prefix + "created_at, " + prefix + "id) " + (query.ascending ? ">" : "<") +
               " (?, ?)";
    };
    const auto bindCursor = [&] {
        query.bindings.emplace_back(cursor->createdAt.secondsSince1970);
        query.bindings.emplace_back(cursor->id.toString());
    };
    if (foldedQuery.empty())
        rows = SearchRows::all;

    // The index's rows come first, walked as the subquery gives them, then sorted.
    std::string from = "items i";
    if (rows == SearchRows::index || rows == SearchRows::terms)
        from = "(" + candidates(foldedQuery, rows, "UNION", query.bindings) +
               ") s CROSS JOIN items i ON i.rowid = s.r";
    if (rows == SearchRows::offered) {
        from = "(SELECT value AS r FROM tandle_rows(?)) s CROSS JOIN items i ON i.rowid = s.r";
        query.bindings.emplace_back(nullptr);
        query.rowSetPosition = static_cast<int>(query.bindings.size());
    }

    std::vector<std::string> conditions;
    // First, so that SQLite tests it on the date index's entry, before it reads the row.
    if (rows == SearchRows::walk) {
        conditions.emplace_back("tandle_in_rows(?, i.rowid)");
        query.bindings.emplace_back(nullptr);
        query.rowSetPosition = static_cast<int>(query.bindings.size());
    }
    if (excludes) {
        conditions.emplace_back("NOT tandle_in_rows(?, i.rowid)");
        query.bindings.emplace_back(nullptr);
        query.excludedPosition = static_cast<int>(query.bindings.size());
    }
    // Every long row is left out on its rowid, before the row's tag is joined: its tag column lies
    // past its long values. Those that hold the query are listed apart.
    const bool decided = decidedLongRows && !foldedQuery.empty();
    if (decided) {
        conditions.emplace_back("tandle_long_row(?, i.rowid) = 0");
        query.bindings.emplace_back(nullptr);
        query.longRowsPositions.push_back(static_cast<int>(query.bindings.size()));
    }
    // The unary + keeps SQLite off the application and tag indexes where it walks the date index
    // through a bounded range or only tests offered rows: those indexes would have it test every
    // row they give and sort the matches first.
    const bool walksDates = rows == SearchRows::recent || rows == SearchRows::walk;
    if (app && !app->empty()) {
        conditions.emplace_back(walksDates ? "+i.source_bundle_id = ?" : "i.source_bundle_id = ?");
        query.bindings.emplace_back(*app);
    }
    // The unary + keeps SQLite off the kind and favourite indexes: walking the date index
    // stops at the page's last row, where those indexes give every match to sort first.
    addTagOrCategory(conditions, query.bindings, tag, category, walksDates ? "+i." : "i.", "+i.");
    // Before the search: a row whose changes wait for the writer is the store's to test.
    if (mask && !mask->empty())
        query.maskPosition = queueMask::addCondition(*mask, "i.", conditions, query.bindings);
    if (!foldedQuery.empty()) {
        conditions.emplace_back(searchExpression);
        query.bindings.emplace_back(foldedQuery);
    }
    if (cursor) {
        conditions.emplace_back(cursorCondition("i."));
        bindCursor();
    }
    // The far end of a range of the date index, which the walk stops at when it has not found a
    // page before.
    if (walksDates && rangeEnd) {
        conditions.emplace_back(std::string("(i.created_at, i.id) ") +
                                (query.ascending ? "<=" : ">=") + " (?, ?)");
        query.bindings.emplace_back(rangeEnd->createdAt);
        query.bindings.emplace_back(rangeEnd->id);
    }
    const std::string where = conditions.empty() ? "" : "WHERE " + joined(conditions, " AND ");
    if (rows == SearchRows::index || rows == SearchRows::terms || rows == SearchRows::offered) {
        // Many rows can match: only their keys are sorted, and the page's columns are read for
        // the page's rows alone.
        query.sql = std::string("SELECT ") + pageColumns +
                    "\nFROM (SELECT i.rowid AS r, i.created_at AS created_at, i.id AS id FROM " +
                    from + "\nLEFT JOIN folders f ON f.id = i.folder_id\n" + where +
                    "\nORDER BY i.created_at " + direction + ", i.id " + direction +
                    "\nLIMIT ?) t CROSS JOIN items i ON i.rowid = t.r\nORDER BY t.created_at " +
                    direction + ", t.id " + direction + ";";
    } else {
        query.sql = std::string("SELECT ") + pageColumns + "\nFROM " + from +
                    "\nLEFT JOIN folders f ON f.id = i.folder_id\n" + where +
                    "\nORDER BY i.created_at " + direction + ", i.id " + direction + "\nLIMIT ?;";
    }
    query.bindings.emplace_back(limit);
    return query;
}

Query listedRowQuery(const std::optional<std::string>& app, const std::optional<Uuid>& tag,
                     ItemCategory category, const std::optional<ClipboardItem>& olderThan,
                     const std::optional<ClipboardItem>& newerThan, bool fromListingIndex,
                     const QueueMask* mask) {
    Query query;
    query.bindings.emplace_back(nullptr); // the rowid, bound by the caller
    // The row itself gives only its id and its text's type, both read from its header and first
    // columns; the index holds the rest.
    query.sql =
        fromListingIndex
            ? "SELECT l.id, l.kind, NULL, NULL, l.image_filename, l.file_path, l.file_name, "
              "l.file_size,\nl.created_at, l.source_bundle_id, l.source_app_name, "
              "l.original_path, l.is_favorite, l.image_pixel_size, l.folder_id,\n"
              "typeof(r.text), r.rowid\nFROM items r CROSS JOIN items l INDEXED BY "
              "idx_items_listing ON l.id = r.id\nWHERE r.rowid = ?"
            : std::string("SELECT ") + pageColumns + "\nFROM items i\nWHERE i.rowid = ?";
    const std::string prefix = fromListingIndex ? "l." : "i.";
    std::vector<std::string> conditions;
    if (app && !app->empty()) {
        conditions.push_back(prefix + "source_bundle_id = ?");
        query.bindings.emplace_back(*app);
    }
    addTagOrCategory(conditions, query.bindings, tag, category, prefix, prefix);
    if (mask && !mask->empty())
        query.maskPosition = queueMask::addCondition(*mask, prefix, conditions, query.bindings);
    if (const ClipboardItem* cursor = olderThan ? &*olderThan : newerThan ? &*newerThan : nullptr) {
        conditions.push_back("(" + prefix + "created_at, " + prefix + "id) " +
                             (olderThan ? "<" : ">") + " (?, ?)");
        query.bindings.emplace_back(cursor->createdAt.secondsSince1970);
        query.bindings.emplace_back(cursor->id.toString());
    }
    for (const auto& condition : conditions)
        query.sql += " AND " + condition;
    query.sql += ";";
    return query;
}

Query firstRowQuery(ItemCategory category, const std::optional<ClipboardItem>& olderThan,
                    const std::optional<ClipboardItem>& newerThan,
                    const std::optional<RowKey>& until) {
    Query query;
    query.ascending = !olderThan && newerThan;
    const char* direction = query.ascending ? "ASC" : "DESC";
    query.bindings.emplace_back(nullptr);
    query.rowSetPosition = 1;
    // Walks the date index, whose entries hold the date, the id and the rowid: a long row's own
    // columns past its text are reached only through the whole of its text. Of the filters only
    // the kind (stored before the text) is tested; a row the others would leave out only makes
    // the page be read apart.
    std::vector<std::string> conditions{"tandle_in_rows(?, i.rowid)"};
    if (category == ItemCategory::images || category == ItemCategory::files)
        conditions.push_back(*categoryCondition(category, "+i."));
    if (const ClipboardItem* cursor = olderThan ? &*olderThan : newerThan ? &*newerThan : nullptr) {
        conditions.emplace_back(std::string("(i.created_at, i.id) ") +
                                (query.ascending ? ">" : "<") + " (?, ?)");
        query.bindings.emplace_back(cursor->createdAt.secondsSince1970);
        query.bindings.emplace_back(cursor->id.toString());
    }
    if (until) {
        conditions.emplace_back(std::string("(i.created_at, i.id) ") +
                                (query.ascending ? "<=" : ">=") + " (?, ?)");
        query.bindings.emplace_back(until->createdAt);
        query.bindings.emplace_back(until->id);
    }
    query.sql = "SELECT i.created_at, i.id FROM items i WHERE " + joined(conditions, " AND ") +
                " ORDER BY i.created_at " + direction + ", i.id " + direction + " LIMIT 1;";
    return query;
}

Query filterRowsQuery(const std::optional<std::string>& app, const std::optional<Uuid>& tag,
                      ItemCategory category) {
    Query query;
    std::vector<std::string> conditions;
    if (app && !app->empty()) {
        conditions.emplace_back("source_bundle_id = ?");
        query.bindings.emplace_back(*app);
    }
    addTagOrCategory(conditions, query.bindings, tag, category, "", "");
    std::vector<std::string> selects;
    for (const auto& condition : conditions)
        selects.push_back("SELECT rowid FROM items WHERE " + condition);
    if (!selects.empty())
        query.sql = joined(selects, " INTERSECT ") + ";";
    return query;
}

Query recentEndQuery(const std::optional<ClipboardItem>& olderThan,
                     const std::optional<ClipboardItem>& newerThan, std::int64_t rows) {
    Query query;
    query.ascending = !olderThan && newerThan;
    const char* direction = query.ascending ? "ASC" : "DESC";
    query.sql = "SELECT created_at, id, typeof(created_at) IN ('real', 'integer') AND typeof(id) = "
                "'text' FROM items ";
    if (const ClipboardItem* cursor = olderThan ? &*olderThan : newerThan ? &*newerThan : nullptr) {
        query.sql +=
            std::string("WHERE (created_at, id) ") + (query.ascending ? ">" : "<") + " (?, ?) ";
        query.bindings.emplace_back(cursor->createdAt.secondsSince1970);
        query.bindings.emplace_back(cursor->id.toString());
    }
    query.sql += std::string("ORDER BY created_at ") + direction + ", id " + direction +
                 " LIMIT 1 OFFSET ?;";
    query.bindings.emplace_back(std::max<std::int64_t>(rows, 1) - 1);
    return query;
}

Query countQuery(const std::optional<ItemKind>& kind, const std::optional<std::string>& app,
                 const std::optional<Uuid>& tag, ItemCategory category,
                 std::optional<std::int64_t> atMost, const QueueMask* mask) {
    Query query;
    std::vector<std::string> conditions;
    if (kind) {
        conditions.emplace_back("kind = ?");
        query.bindings.emplace_back(std::string(rawValue(*kind)));
    }
    if (app) {
        conditions.emplace_back("source_bundle_id = ?");
        query.bindings.emplace_back(*app);
    }
    addTagOrCategory(conditions, query.bindings, tag, category, "", "");
    if (mask && !mask->empty())
        query.maskPosition = queueMask::addCondition(*mask, "", conditions, query.bindings);
    const std::string where = conditions.empty() ? "" : "WHERE " + joined(conditions, " AND ");
    if (atMost) {
        query.sql = "SELECT COUNT(*) FROM (SELECT 1 FROM items " + where + " LIMIT ?);";
        query.bindings.emplace_back(std::max<std::int64_t>(*atMost, 0));
        return query;
    }
    query.sql = "SELECT COUNT(*) FROM items " + where + ";";
    return query;
}

Query sourceCountsQuery(const QueueMask* mask) {
    Query query;
    std::vector<std::string> conditions{"source_bundle_id IS NOT NULL", "source_bundle_id != ''"};
    if (mask && !mask->empty())
        query.maskPosition = queueMask::addCondition(*mask, "", conditions, query.bindings);
    query.sql = "SELECT source_bundle_id, coalesce(max(source_app_name), source_bundle_id), "
                "count(*)\nFROM items WHERE " +
                joined(conditions, " AND ") + "\nGROUP BY source_bundle_id;";
    return query;
}

std::string sourceCondition(const std::optional<std::string>& sourceBundleID) {
    return sourceBundleID ? "source_bundle_id = ?" : "source_bundle_id IS NULL";
}

std::string quotedId(const Uuid& id) {
    std::string out = "'";
    out += id.toString();
    out += '\'';
    return out;
}

std::string quotedIdList(const std::vector<Uuid>& ids) {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            out += ',';
        out += quotedId(ids[i]);
    }
    return out;
}

} // namespace tandle::historySql
