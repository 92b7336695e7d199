/*
 * Decides for rows still on their way to the file whether a page shows them, then joins them with
 * the page read from the file. The tests are keptByFilters, pastCursor and holds; merge takes the
 * rows that passed. newerFirst is the one order behind both the cursor test and the final sort, so
 * the two agree on which side of the cursor a row lies.
 */
#include "core/store/QueuedPage.h"

#include "core/support/Unicode.h"

#include <algorithm>

namespace tandle::queuedPage {

namespace {

bool newerFirst(const ClipboardItem& a, const ClipboardItem& b) {
    if (a.createdAt.secondsSince1970 != b.createdAt.secondsSince1970)
        return a.createdAt.secondsSince1970 > b.createdAt.secondsSince1970;
    // Canonical text sorts as the bytes do.
    return b.id < a.id;
}

bool holdsIn(const std::optional<std::string>& value, const std::string& foldedQuery) {
    if (!value)
        return false;
    std::string folded;
    unicode::appendFolded(folded, *value);
    return folded.find(foldedQuery) != std::string::npos;
}

} // namespace

bool keptByFilters(const ClipboardItem& row, const HistoryFilter& filter) {
    // A row without an application fails too: an empty optional differs from one with a value.
    if (filter.appBundleID && row.sourceBundleID != filter.appBundleID)
        return false;
    if (filter.folderID)
        return row.folderID == filter.folderID;
    switch (filter.category) {
    case ItemCategory::all:
        return true;
    case ItemCategory::favorites:
        return row.isFavorite;
    case ItemCategory::images:
        return row.kind == ItemKind::image;
    case ItemCategory::files:
        return row.kind == ItemKind::file;
    case ItemCategory::tags:
        return row.folderID.has_value();
    }
    return false;
}

bool pastCursor(const ClipboardItem& row, const ClipboardItem* olderThan,
                const ClipboardItem* newerThan) {
    // The order is strict, so the cursor row itself is not past it. When both cursors are given,
    // olderThan decides.
    if (olderThan)
        return newerFirst(*olderThan, row);
    if (newerThan)
        return newerFirst(row, *newerThan);
    return true;
}

std::optional<bool> holds(const Candidate& row, const std::string& foldedQuery) {
    if (foldedQuery.empty())
        return true;
    const ClipboardItem& r = row.listed;
    if (holdsIn(r.fileName, foldedQuery) || holdsIn(r.filePath, foldedQuery) ||
        holdsIn(r.sourceAppName, foldedQuery) || holdsIn(row.tagName, foldedQuery) ||
        holdsIn(r.ocrText ? r.ocrText : row.ocrText, foldedQuery))
        return true;
    if (!r.text)
        return false;
    if (!r.isTextTruncated)
        return holdsIn(r.text, foldedQuery);
    // The cut text can't prove that the query is absent, so the answer stays open. The values
    // above come first because a hit in one settles it without the complete text.
    if (!row.text)
        return std::nullopt;
    std::string folded;
    unicode::appendFolded(folded, *row.text);
    return folded.find(foldedQuery) != std::string::npos;
}

std::vector<ClipboardItem> merge(std::vector<ClipboardItem> page, std::vector<ClipboardItem> queued,
                                 std::size_t limit, bool newerPage) {
    if (queued.empty())
        return page;
    page.insert(page.end(), std::make_move_iterator(queued.begin()),
                std::make_move_iterator(queued.end()));
    std::sort(page.begin(), page.end(), newerFirst);
    if (page.size() > limit) {
        // With a limit of 3 and rows 9 8 7 6 5, a newer page keeps 7 6 5, next to its cursor; the
        // other kind keeps 9 8 7.
        if (newerPage)
            page.erase(page.begin(), page.end() - static_cast<std::ptrdiff_t>(limit));
        else
            page.resize(limit);
    }
    return page;
}

} // namespace tandle::queuedPage
