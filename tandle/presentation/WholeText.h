#pragma once

#include "core/model/ClipboardItem.h"

#include <QString>

#include <optional>
#include <string>

namespace tandle {

class HistoryStore;

// The complete text of a text item, for the actions that rewrite it (editing, transforms). A
// long text's record holds only its beginning; when the store cannot give the rest, rewriting
// would replace the whole text with that beginning, so the action is refused instead.
struct WholeText {
    std::optional<std::string> text; // none: nothing to rewrite
    QString refusal;                 // set when the text was refused as incomplete
};

// None without a refusal for an item that is not a text or has no text.
WholeText readWholeText(HistoryStore& store, const ClipboardItem& item);

} // namespace tandle
