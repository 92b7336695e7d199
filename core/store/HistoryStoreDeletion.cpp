#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/support/Unicode.h"

#include <algorithm>
#include <system_error>

namespace tandle {

void HistoryStore::deleteItem(const ClipboardItem& item) {
    const NotifyWhenDone notify(*this);
    // A copy: the record passed may be the window's own, which the removal shifts.
    const ClipboardItem record = item;
    removeFromWindow([&record](const ClipboardItem& i) { return i.id == record.id; });
    queueDelete(record);
    showRowInFilter(record.id, std::nullopt);
}

void HistoryStore::updateText(const ClipboardItem& target, std::string text) {
    const NotifyWhenDone notify(*this);
    if (target.kind != ItemKind::text || unicode::isBlank(text))
        return;
    // The record as the store shows it, also beyond the window (a search result); compared by
    // its whole text, since a page copy is cut to 500 characters and may equal an edit that is
    // longer.
    auto current = item(target.id);
    if (!current || current->kind != ItemKind::text)
        return;
    // A large text, before or after, is compared with the stored one by the writer, a piece at a
    // time; a small one here.
    const bool large =
        text.size() >= static_cast<std::size_t>(largeTextBytes) || fullTextIsLarge(*current);
    if (!large && current->text && storedTextEquals(*current, text))
        return;
    showEditedText(target.id, text);
    auto whole = std::make_shared<const std::string>(std::move(text));
    queueFields(itemRow::pageCopy(*current, *whole), itemField::text, whole);
    showQueuedRowInFilter(target.id);
}

void HistoryStore::showEditedText(const Uuid& id, const std::string& text) {
    auto index = windowIndex(id);
    if (!index)
        return;
    items.mutate([i = *index, &text](auto& list) {
        // A large text is held once, by the queued change: the window keeps its beginning.
        if (text.size() >= static_cast<std::size_t>(largeTextBytes)) {
            list[i] = itemRow::pageCopy(std::move(list[i]), text);
        } else {
            list[i].text = text;
            list[i].isTextTruncated = false;
        }
    });
}

void HistoryStore::clearOriginalPath(const ClipboardItem& target) {
    const NotifyWhenDone notify(*this);
    auto current = item(target.id);
    if (!current)
        return;
    if (auto index = windowIndex(target.id))
        items.mutate([i = *index](auto& list) { list[i].originalPath.reset(); });
    current->originalPath.reset();
    queueFields(*current, itemField::originalPath);
}

void HistoryStore::clearSource(const std::optional<std::string>& bundleID) {
    const NotifyWhenDone notify(*this);
    const auto clear = ClearSelection::source(bundleID);
    // The rest of a copy from that application still arriving goes with its items.
    dropFileBatches(clear);
    removeFromWindow([&clear](const ClipboardItem& i) { return clear.takes(i); });
    queueClear(clear);
    dropFilterCache();
}

void HistoryStore::clearAll() {
    const NotifyWhenDone notify(*this);
    // The rest of a copy of files still arriving was copied before the clear: it goes too.
    dropFileBatches(ClearSelection::everything());
    items.set({});
    hasOlderItems_ = false;
    hasNewerItems_ = false;
    queueClear(ClearSelection::everything());
    dropFilterCache();
}

namespace {

bool isUnprotectedRecord(const ClipboardItem& item) {
    return !item.isFavorite && !item.folderID;
}

} // namespace

std::int64_t HistoryStore::unprotectedCount() {
    std::int64_t held = 0;
    for (const auto& [id, row] : queued_.rows())
        held += !row.removed && isUnprotectedRecord(row.listed) ? 1 : 0;
    const std::int64_t stored =
        queued_.clearsEverything() ? 0 : database_.unprotectedCount(queued_.mask().get());
    return stored + held;
}

std::int64_t HistoryStore::clearUnprotected() {
    const NotifyWhenDone notify(*this);
    const std::int64_t count = unprotectedCount();
    if (count < 1)
        return 0;
    const auto clear = ClearSelection::unprotected();
    dropFileBatches(clear);
    queueClear(clear);
    loadNewestPage();
    dropFilterCache();
    return count;
}

} // namespace tandle
