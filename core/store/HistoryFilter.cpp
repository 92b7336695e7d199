/*
 * Builds filters in one normal form, so that requests meaning the same compare equal: a query of
 * blanks equals an empty one, and an empty application identifier equals an absent one.
 */
#include "core/store/HistoryFilter.h"

#include "core/support/Unicode.h"

namespace tandle {

HistoryFilter HistoryFilter::make(const std::string& query, ItemCategory category,
                                  const std::optional<Uuid>& folderID,
                                  const std::optional<Uuid>& tagID,
                                  const std::optional<std::string>& appBundleID) {
    HistoryFilter filter;
    filter.query = unicode::trimWhiteSpace(query);
    filter.category = category;
    filter.folderID = tagID ? tagID : folderID;
    if (appBundleID && !appBundleID->empty())
        filter.appBundleID = appBundleID;
    return filter;
}

} // namespace tandle
