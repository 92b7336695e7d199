#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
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
        // A text the file has not taken yet is only in memory.
        if (auto* held = pending_.findRecord([&text](const ClipboardItem& record) {
                return record.kind == ItemKind::text && !record.isTextTruncated &&
                       record.text == text;
            }))
            existing = *held;
    }
    if (!existing)
        if (const auto* copy = largeCopies_.findText(text))
            existing = copy->listed; // on its way to the file
    if (!existing)
        existing = database_.fetchText(text);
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
    // Held after a failure, a large text waits with the rest; else its write goes apart.
    if (isLargeText(item) && pending_.empty() && !database_.openedReadOnly()) {
        showInserted(storeApart(std::move(item)));
        return;
    }
    storeRecord(item);
    showInserted(std::move(item));
}

void HistoryStore::showInserted(ClipboardItem item) {
    // The window holds what a page read would: a huge text stays whole only in the file.
    items.mutate(
        [&item](auto& list) { list.insert(list.begin(), itemRow::pageCopy(std::move(item))); });
    trimWindow();
    dropFilterCache();
    enforceCap();
    if (onInsert)
        onInsert();
}

void HistoryStore::bumpToTop(const ClipboardItem& existing, const Renewal& renewal) {
    if (auto index = windowIndex(existing.id)) {
        moveToTop(*index, renewal);
        dropFilterCache();
        return;
    }
    ClipboardItem updated = existing;
    updated.createdAt = clock_.now();
    renewal.applyTo(updated);
    promote(updated);
    storeImageDetails(updated.id, renewal);
    items.mutate([&updated](auto& list) {
        list.insert(list.begin(), itemRow::pageCopy(std::move(updated)));
    });
    trimWindow();
    dropFilterCache();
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
        promote(updated);
        storeImageDetails(updated.id, renewal);
        return;
    }
    updated.createdAt = clock_.now();
    renewal.applyTo(updated);
    items.mutate([index, &updated](auto& list) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        list.insert(list.begin(), updated);
    });
    promote(updated);
    storeImageDetails(updated.id, renewal);
    if (onInsert)
        onInsert();
}

void HistoryStore::promote(const ClipboardItem& updated) {
    writeItem(
        updated.id,
        [&] {
            return database_.promote(updated.id, updated.createdAt, updated.sourceBundleID,
                                     updated.sourceAppName) !=
                   SQLiteHistoryDatabase::Promotion::failed;
        },
        [&updated](ClipboardItem& row) {
            row.createdAt = updated.createdAt;
            row.sourceBundleID = updated.sourceBundleID;
            row.sourceAppName = updated.sourceAppName;
        },
        itemField::promotion);
}

void HistoryStore::storeImageDetails(const Uuid& id, const Renewal& renewal) {
    if (!renewal.originalPath && !renewal.imagePixelSize)
        return;
    ClipboardItem values;
    values.id = id;
    renewal.applyTo(values);
    const ItemFields fields = (renewal.originalPath ? itemField::originalPath : 0u) |
                              (renewal.imagePixelSize ? itemField::imagePixelSize : 0u);
    writeItem(
        id,
        [&] {
            return database_.updateFields(values, fields) !=
                   SQLiteHistoryDatabase::Promotion::failed;
        },
        [&renewal](ClipboardItem& row) { renewal.applyTo(row); }, fields);
}

void HistoryStore::toggleFavorite(const ClipboardItem& target) {
    const NotifyWhenDone notify(*this);
    // A search result may lie beyond the window: its stored row holds the flag the user sees.
    const auto current = item(target.id);
    if (!current)
        return;
    const bool favorite = !current->isFavorite;
    if (auto index = windowIndex(target.id))
        items.mutate([i = *index, favorite](auto& list) { list[i].isFavorite = favorite; });
    writeItem(
        target.id, [&] { return database_.toggleFavorite(target.id, favorite); },
        [favorite](ClipboardItem& row) { row.isFavorite = favorite; }, itemField::favorite);
    // The next filtered read comes from the database and so carries the new flag.
    dropFilterCache();
    enforceCap();
}

} // namespace tandle
