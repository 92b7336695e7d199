#pragma once

#include "core/model/ItemCategory.h"
#include "core/model/ItemKind.h"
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

// The 15 columns of `items` in schema order, as read by decodeItem.
extern const char* const itemColumns;
// The same for a page: the text cut to 501 characters, no OCR text, and the stored text's byte
// length as a 16th column, so a cut text is always known to be cut.
extern const char* const pageColumns;

extern const char* const insertItem;

// A statement text built from filters, with its bindings in order.
struct Query {
    std::string sql;
    std::vector<Binding> bindings;
    bool ascending = false; // the rows come oldest first and must be reversed
};

Query pageQuery(std::int64_t limit, const std::optional<std::string>& app,
                const std::optional<Uuid>& tag, ItemCategory category, std::string_view searchQuery,
                const std::optional<ClipboardItem>& olderThan,
                const std::optional<ClipboardItem>& newerThan);

Query countQuery(const std::optional<ItemKind>& kind, const std::optional<std::string>& app,
                 const std::optional<Uuid>& tag, ItemCategory category);

// "source_bundle_id = ?" for a bundle id, "source_bundle_id IS NULL" for none.
std::string sourceCondition(const std::optional<std::string>& sourceBundleID);

// Ids spliced into statement text: canonical UUID text is hex digits and hyphens only, so it
// needs no escaping between single quotes. A list is joined by "," without spaces.
std::string quotedId(const Uuid& id);
std::string quotedIdList(const std::vector<Uuid>& ids);

} // namespace historySql
} // namespace tandle
