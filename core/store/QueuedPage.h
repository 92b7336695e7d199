#pragma once

#include "core/model/ClipboardItem.h"
#include "core/store/HistoryFilter.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandle::queuedPage {

// A row on its way to the file, as a page read decides it: its state as the store shows it and
// the values of it a search compares that the state does not hold.
struct Candidate {
    ClipboardItem listed;
    // Its complete text when `listed` holds only the beginning: in memory (a copy or an edit on
    // its way), or read from the file; null when it is not at hand yet (a large text).
    std::shared_ptr<const std::string> text;
    std::optional<std::string> ocrText; // read from the file when the state lacks it
    std::optional<std::string> tagName;
};

// Whether the row is kept by the filter's application, tag and category (the tag wins).
bool keptByFilters(const ClipboardItem& row, const HistoryFilter& filter);
// Whether the row lies past the page's cursor, in page order.
bool pastCursor(const ClipboardItem& row, const ClipboardItem* olderThan,
                const ClipboardItem* newerThan);
// Whether the row holds the folded query in one of the six values a search compares; nothing
// when its complete text is not at hand.
std::optional<bool> holds(const Candidate& row, const std::string& foldedQuery);
// A file's page (newest first) and the rows on their way that the page keeps, as one page: the
// first `limit` rows in page order (for a page of newer rows, the `limit` nearest the cursor),
// newest first.
std::vector<ClipboardItem> merge(std::vector<ClipboardItem> page, std::vector<ClipboardItem> queued,
                                 std::size_t limit, bool newerPage);

} // namespace tandle::queuedPage
