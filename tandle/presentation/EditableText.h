#pragma once

#include "core/model/ClipboardItem.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tandle {

class HistoryStore;

// Every edit and every rewrite of a stored text starts here. A record cut to its beginning
// comes back with its complete text from the store; when that text cannot be read, there is
// nothing safe to edit: writing back an edit of the beginning would replace the complete stored
// text by it. None then, and for items that are no text or have none.
std::optional<ClipboardItem> editableText(HistoryStore& store, const ClipboardItem& item);
// The same without holding the main thread for a large text (HistoryStore::fullTextIsLarge):
// `done` runs during the call, else on the main queue once the text is read in the background,
// and not at all once the store is gone. A caller that may go first guards its own lifetime.
void withEditableText(HistoryStore& store, const ClipboardItem& item,
                      std::function<void(std::optional<ClipboardItem>)> done);

// What the presentations, the preview and the text editor say when they refuse for that reason.
inline const QString fullTextUnavailableMessage =
    QStringLiteral("Full text could not be read; nothing was changed");

// The longest text the editors take: the text widget lays a text out again at each key, which
// past a few hundred kilobytes takes a visible part of a second, so a longer one is refused,
// said why.
inline constexpr std::int64_t maxEditableTextBytes = 100 * 1000;
// The message refusing to edit `item` for its size ("This text is too long to edit here
// (50 MB; up to 100 kB)"), read from the store without the text; none for a text short enough.
std::optional<QString> tooLongToEdit(HistoryStore& store, const ClipboardItem& item);
// That message for a text of `bytes` bytes.
QString tooLongToEditMessage(std::int64_t bytes);

} // namespace tandle
