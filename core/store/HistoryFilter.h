#pragma once

#include "core/model/ItemCategory.h"
#include "core/support/Uuid.h"

#include <optional>
#include <string>

namespace tandle {

// What one view shows of the history: a search text, a category, a tag and a source
// application. The store caches the first pages of one such filter.
struct HistoryFilter {
    std::string query; // trimmed of white space and line breaks
    ItemCategory category = ItemCategory::all;
    std::optional<Uuid> folderID;
    std::optional<std::string> appBundleID; // never empty

    // Views pass the selected tag as tagID; it wins over folderID. An empty application
    // identifier means no application.
    static HistoryFilter make(const std::string& query, ItemCategory category,
                              const std::optional<Uuid>& folderID, const std::optional<Uuid>& tagID,
                              const std::optional<std::string>& appBundleID);

    bool isEmpty() const {
        return query.empty() && category == ItemCategory::all && !folderID && !appBundleID;
    }

    friend bool operator==(const HistoryFilter& a, const HistoryFilter& b) {
        return a.query == b.query && a.category == b.category && a.folderID == b.folderID &&
               a.appBundleID == b.appBundleID;
    }
    friend bool operator!=(const HistoryFilter& a, const HistoryFilter& b) { return !(a == b); }
};

} // namespace tandle
