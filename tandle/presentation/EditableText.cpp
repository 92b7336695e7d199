#include "tandle/presentation/EditableText.h"

#include "core/store/HistoryStore.h"

namespace tandle {

std::optional<ClipboardItem> editableText(HistoryStore& store, const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text)
        return std::nullopt;
    if (!item.isTextTruncated)
        return item;
    // The store answers with the stored beginning itself when the database gives nothing; the
    // complete text of a cut record is always longer than that beginning.
    std::optional<std::string> full = store.fullText(item);
    if (!full || *full == *item.text)
        return std::nullopt;
    ClipboardItem complete = item;
    complete.text = std::move(full);
    complete.isTextTruncated = false;
    return complete;
}

} // namespace tandle
