#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/store/ReadAttempts.h"
#include "core/support/Clock.h"

#include <utility>

namespace tandle {

void HistoryStore::Renewal::applyTo(ClipboardItem& item) const {
    if (sourceBundleID)
        item.sourceBundleID = sourceBundleID;
    if (sourceAppName)
        item.sourceAppName = sourceAppName;
    if (originalPath)
        item.originalPath = originalPath;
    if (imagePixelSize)
        item.imagePixelSize = imagePixelSize;
}

bool HistoryStore::Renewal::changesSource(const ClipboardItem& item) const {
    return (sourceBundleID && sourceBundleID != item.sourceBundleID) ||
           (sourceAppName && sourceAppName != item.sourceAppName);
}

void HistoryStore::addText(std::string text, std::optional<std::string> sourceBundleID,
                           std::optional<std::string> sourceAppName, std::optional<Uuid> folderID) {
    const NotifyWhenDone notify(*this);
    // A window record cut to 500 characters is never matched by its cut text: a new text equal to
    // that prefix is a different text. The database compares complete texts.
    auto existing = firstInWindow([&text](const ClipboardItem& record) {
        return record.kind == ItemKind::text && !record.isTextTruncated && record.text == text;
    });
    if (!existing) {
        // A text on its way to the file is only in memory (and the file's row of a row whose
        // queued edit changes its text is not that text any more).
        if (const auto* queued = queued_.findLive([&text](const QueuedRows::Row& row) {
                if (row.listed.kind != ItemKind::text)
                    return false;
                if (row.text)
                    return row.text->size() == text.size() && *row.text == text;
                return !row.listed.isTextTruncated && row.listed.text == text;
            }))
            existing = queued->listed;
    }
    if (!existing) {
        // The file compares whole texts: a row with changes on their way is compared there too
        // while its text in the file is still its text (no edit of it queued), and taken as shown.
        QueueMask mask;
        bool comparedThere = false; // a row the store shows is compared in the file
        for (const auto& [id, row] : queued_.rows()) {
            if (row.removed || row.fresh || row.text || (row.fields & itemField::text) != 0)
                mask.rows.insert(id.toString());
            else
                comparedThere = true;
        }
        const auto fetch = [this, &text](const QueueMask& m) {
            return readAttempts::untilRead(
                [&](bool* failed) { return database_.fetchText(text, &m, failed); }, "text");
        };
        if (const auto queuedMask = queued_.mask(); queuedMask && !queuedMask->clears.empty()) {
            // A clear on its way hides the file's rows it takes by their state in the file; a
            // row with a star or a tag on its way is spared by the state it shows, so it is
            // looked for apart from the clears.
            mask.clears = queuedMask->clears;
            existing = fetch(mask);
            if (!existing && comparedThere) {
                mask.clears.clear();
                existing = fetch(mask);
                const auto* queued = existing ? queued_.find(existing->id) : nullptr;
                if (!queued || queued->removed)
                    existing.reset();
            }
        } else {
            existing = fetch(mask);
        }
        if (const auto* queued = existing ? queued_.find(existing->id) : nullptr)
            existing = queued->listed;
    }
    if (bumpFound(existing, sourceBundleID, sourceAppName))
        return;
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::text;
    item.text = std::move(text);
    item.createdAt = clock_.now();
    item.sourceBundleID = std::move(sourceBundleID);
    item.sourceAppName = std::move(sourceAppName);
    item.folderID = folderID;
    insert(std::move(item));
}

std::optional<ClipboardItem>
HistoryStore::firstInWindow(const std::function<bool(const ClipboardItem&)>& matches) const {
    for (const auto& record : items.get()) {
        if (matches(record))
            return record;
    }
    return std::nullopt;
}

bool HistoryStore::bumpFound(const std::optional<ClipboardItem>& found,
                             std::optional<std::string>& sourceBundleID,
                             std::optional<std::string>& sourceAppName) {
    if (!found)
        return false;
    bumpToTop(*found, Renewal{std::move(sourceBundleID), std::move(sourceAppName), std::nullopt,
                              std::nullopt});
    return true;
}

void HistoryStore::insert(ClipboardItem item) {
    // The window holds what a page read would: a huge text is held once, by the queued record.
    std::optional<std::string> text = std::move(item.text);
    ClipboardItem listed = text ? itemRow::pageCopy(item, *text) : item;
    item.text = std::move(text);
    queueRecord(std::move(item));
    showInserted(std::move(listed));
}

void HistoryStore::showInserted(ClipboardItem item) {
    showOnTopOfFilter(item);
    items.mutate([&item](auto& list) { list.insert(list.begin(), std::move(item)); });
    trimWindow();
    enforceCap();
    if (onInsert)
        onInsert();
    // A copy made while the file refuses changes waits behind them, held in memory.
    if (writer_->isRefusing())
        keepWithinHeldBudget();
}

void HistoryStore::bumpToTop(const ClipboardItem& existing, const Renewal& renewal) {
    if (auto index = windowIndex(existing.id)) {
        moveToTop(*index, renewal);
        showOnTopOfFilter(items.get().front());
        return;
    }
    ClipboardItem updated = existing;
    updated.createdAt = clock_.now();
    renewal.applyTo(updated);
    promote(updated, renewal);
    items.mutate([&updated](auto& list) {
        list.insert(list.begin(), itemRow::pageCopy(std::move(updated)));
    });
    trimWindow();
    showOnTopOfFilter(items.get().front());
    if (onInsert)
        onInsert();
}

void HistoryStore::moveToTop(std::size_t index, const Renewal& renewal) {
    ClipboardItem updated = items.get()[index];
    if (index == 0) {
        if (!renewal.changesSource(updated))
            return;
        renewal.applyTo(updated);
        items.mutate([&updated](auto& list) { list.front() = updated; });
        promote(updated, renewal);
        return;
    }
    updated.createdAt = clock_.now();
    renewal.applyTo(updated);
    items.mutate([index, &updated](auto& list) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        list.insert(list.begin(), updated);
    });
    promote(updated, renewal);
    if (onInsert)
        onInsert();
}

void HistoryStore::promote(const ClipboardItem& updated, const Renewal& renewal) {
    // An image's new path and size are written with its new time and source.
    const ItemFields fields = itemField::promotion |
                              (renewal.originalPath ? itemField::originalPath : 0u) |
                              (renewal.imagePixelSize ? itemField::imagePixelSize : 0u);
    queueFields(updated, fields);
}

void HistoryStore::toggleFavorite(const ClipboardItem& target) {
    const NotifyWhenDone notify(*this);
    // A search result may lie beyond the window: the record as the store shows it holds the flag
    // the user sees.
    auto current = item(target.id);
    if (!current)
        return;
    const bool favorite = !current->isFavorite;
    if (auto index = windowIndex(target.id))
        items.mutate([i = *index, favorite](auto& list) { list[i].isFavorite = favorite; });
    current->isFavorite = favorite;
    queueFields(*current, itemField::favorite);
    showQueuedRowInFilter(target.id);
    enforceCap();
}

} // namespace tandle
