#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/support/Unicode.h"

#include <algorithm>
#include <system_error>

namespace tandle {

void HistoryStore::removeFromWindow(const std::function<bool(const ClipboardItem&)>& selected) {
    const auto& window = items.get();
    if (std::none_of(window.begin(), window.end(), selected))
        return;
    items.mutate([&selected](auto& list) { std::erase_if(list, selected); });
}

void HistoryStore::deleteItem(const ClipboardItem& item) {
    const NotifyWhenDone notify(*this);
    removeFromWindow([&item](const ClipboardItem& i) { return i.id == item.id; });
    if (item.imageFilename)
        removeImageFile(*item.imageFilename);
    deleteRow(item.id);
    dropFilterCache();
}

void HistoryStore::updateText(const ClipboardItem& target, const std::string& text) {
    const NotifyWhenDone notify(*this);
    if (target.kind != ItemKind::text || unicode::isBlank(text))
        return;
    // The record as stored, also beyond the window (a search result); compared by its whole
    // text, since a page copy is cut to 500 characters and may equal an edit that is longer.
    auto current = item(target.id);
    if (!current || current->kind != ItemKind::text)
        return;
    // A large text, before or after, is compared and written on the worker, after any edit of
    // the row still on its way there. A row the file has not taken whole is held, edit and all.
    const bool large = text.size() >= static_cast<std::size_t>(largeTextBytes) ||
                       textWrites_.text(target.id) || fullTextIsLarge(*current);
    if (large && !pending_.record(target.id)) {
        showEditedText(target.id, text);
        textWrites_.put(target.id, text);
        dropFilterCache();
        startTextWrite();
        return;
    }
    // Held instead, the edit is no longer on its way: a write of it still running lands as
    // stale, and the file may hold that one by then, so the held edit is kept even when equal.
    const bool onItsWay = textWrites_.text(target.id) != nullptr;
    textWrites_.remove(target.id);
    if (!large && !onItsWay && current->text && storedTextEquals(*current, text))
        return;
    showEditedText(target.id, text);
    writeItem(
        target.id, [&] { return database_.updateText(target.id, text); },
        [&text](ClipboardItem& row) {
            row.text = text;
            row.isTextTruncated = false;
        },
        itemField::text);
    dropFilterCache();
}

void HistoryStore::clearOriginalPath(const ClipboardItem& target) {
    const NotifyWhenDone notify(*this);
    if (!item(target.id))
        return;
    if (auto index = windowIndex(target.id))
        items.mutate([i = *index](auto& list) { list[i].originalPath.reset(); });
    writeItem(
        target.id, [&] { return database_.clearOriginalPath(target.id); },
        [](ClipboardItem& row) { row.originalPath.reset(); }, itemField::originalPath);
}

std::size_t HistoryStore::dropHeld(const std::function<bool(const ClipboardItem&)>& selected) {
    std::size_t dropped = pendingImages_.removeIf(selected).size();
    if (pendingImages_.empty())
        imagesHeldReported_ = false;
    std::vector<Uuid> ids;
    for (const auto& record : pending_.records()) {
        if (!selected(record))
            continue;
        // Its file was written before its row: it goes with the record.
        if (record.imageFilename)
            removeImageFile(*record.imageFilename);
        ids.push_back(record.id);
    }
    for (const auto& copy : largeCopies_.copies())
        if (selected(copy.listed))
            ids.push_back(copy.listed.id);
    // A held record may also stand for a stored row with changes the file did not take.
    for (const auto& id : ids)
        deleteRow(id);
    return dropped + ids.size();
}

void HistoryStore::clearSource(const std::optional<std::string>& bundleID) {
    const NotifyWhenDone notify(*this);
    const auto fromSource = [&bundleID](const ClipboardItem& i) {
        return i.sourceBundleID == bundleID;
    };
    for (const auto& name : database_.imageFilenames(bundleID))
        removeImageFile(name);
    // The rest of a copy from that application still arriving goes with its items.
    dropFileBatches(ClearSelection::source(bundleID));
    removeFromWindow(fromSource);
    if (!database_.clearSource(bundleID))
        noteWriteFailure();
    dropHeld(fromSource);
    dropFilterCache();
}

void HistoryStore::clearAll() {
    const NotifyWhenDone notify(*this);
    // The rest of a copy of files still arriving was copied before the clear: it goes too.
    dropFileBatches(ClearSelection::everything());
    dropHeld([](const ClipboardItem&) { return true; });
    std::error_code ignored;
    std::filesystem::remove_all(imagesDirectory(), ignored);
    std::filesystem::create_directories(imagesDirectory(), ignored);
    items.set({});
    hasOlderItems_ = false;
    hasNewerItems_ = false;
    if (!database_.clearAll())
        noteWriteFailure();
    dropFilterCache();
}

namespace {

bool isUnprotectedRecord(const ClipboardItem& item) {
    return !item.isFavorite && !item.folderID;
}

} // namespace

std::int64_t HistoryStore::unprotectedCount() {
    return database_.unprotectedCount() + heldCounts().correction(isUnprotectedRecord);
}

std::int64_t HistoryStore::clearUnprotected() {
    const NotifyWhenDone notify(*this);
    dropFileBatches(ClearSelection::unprotected());
    const std::int64_t held = heldCounts().correction(isUnprotectedRecord);
    auto result = database_.clearUnprotected();
    if (!result.written)
        noteWriteFailure();
    const std::size_t dropped = dropHeld(isUnprotectedRecord);
    if (result.count < 1 && dropped == 0)
        return 0;
    for (const auto& name : result.imageFilenames)
        removeImageFile(name);
    loadNewestPage();
    dropFilterCache();
    return std::max<std::int64_t>(result.count + held, 0);
}

} // namespace tandle
