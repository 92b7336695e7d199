/*
 * Supplies text records with their whole text for editing, and words the refusal for those that
 * are too long. A record whose text was cut is completed from the store, either at once or through
 * a callback when the store calls the text large. Neither way checks the length limit;
 * tooLongToEdit is a separate question for the caller to ask.
 */
#include "tandle/presentation/EditableText.h"

#include "core/store/HistoryStore.h"
#include "tandle/presentation/CountText.h"

#include <QLocale>

namespace tandle {

namespace {

// The cut record with its complete text; none when the store answered with the stored
// beginning itself (the database gave nothing): a complete text is always longer than that.
std::optional<ClipboardItem> completed(const ClipboardItem& item, std::optional<std::string> full) {
    // Reads item.text without a check, so the caller must have made sure it is set, as
    // editableText does.
    if (!full || *full == *item.text)
        return std::nullopt;
    ClipboardItem complete = item;
    complete.text = std::move(full);
    complete.isTextTruncated = false;
    return complete;
}

} // namespace

std::optional<ClipboardItem> editableText(HistoryStore& store, const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text)
        return std::nullopt;
    if (!item.isTextTruncated)
        return item;
    return completed(item, store.fullText(item));
}

void withEditableText(HistoryStore& store, const ClipboardItem& item,
                      std::function<void(std::optional<ClipboardItem>)> done) {
    // Records that cannot be edited also take this branch, and editableText answers none for them.
    // Here `done` runs before this function returns, so callers must be ready for that.
    if (item.kind != ItemKind::text || !item.text || !store.fullTextIsLarge(item)) {
        done(editableText(store, item));
        return;
    }
    // The callback holds its own copy of the record, because the caller's reference may be gone
    // when the text arrives.
    store.loadFullText(item, [item, done = std::move(done)](FullText full) {
        if (!full.isWhole()) {
            done(std::nullopt);
            return;
        }
        ClipboardItem complete = item;
        complete.text = std::move(full.text);
        complete.isTextTruncated = false;
        done(std::move(complete));
    });
}

std::optional<QString> tooLongToEdit(HistoryStore& store, const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text)
        return std::nullopt;
    // A cut record holds only the beginning of its text, so its size comes from the store. An
    // unknown size counts as 0 and gives no message; a text exactly at the limit gives none
    // either.
    const std::int64_t bytes = item.isTextTruncated ? store.storedTextBytes(item).value_or(0)
                                                    : static_cast<std::int64_t>(item.text->size());
    if (bytes <= maxEditableTextBytes)
        return std::nullopt;
    return tooLongToEditMessage(bytes);
}

QString tooLongToEditMessage(std::int64_t bytes) {
    const QLocale locale;
    return QStringLiteral("This text is too long to edit here (%1; up to %2)")
        .arg(byteCountText(bytes, locale), byteCountText(maxEditableTextBytes, locale));
}

} // namespace tandle
