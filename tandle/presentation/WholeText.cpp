#include "tandle/presentation/WholeText.h"

#include "core/store/HistoryStore.h"

namespace tandle {

WholeText readWholeText(HistoryStore& store, const ClipboardItem& item) {
    WholeText result;
    if (item.kind != ItemKind::text)
        return result;
    std::optional<std::string> text = store.fullText(item);
    if (!text)
        text = item.text;
    if (!text)
        return result;
    // The store falls back to the shortened text when the database does not answer; a
    // shortened text is never equal to its whole.
    if (item.isTextTruncated && text == item.text) {
        result.refusal = QStringLiteral("The full text could not be read");
        return result;
    }
    result.text = std::move(text);
    return result;
}

} // namespace tandle
