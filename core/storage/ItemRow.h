#pragma once

#include "core/model/ClipboardItem.h"
#include "core/storage/Statement.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tandle::itemRow {

// What a page shows of a text: at most 500 characters, and whether the stored text is longer.
struct PageText {
    std::string text;
    bool isTruncated = false;
};

// `cut` is the first 501 code points SQLite handed back; `storedBytes` the stored text's byte
// length. The flag is set whenever the stored text is longer than the text returned.
PageText pageText(std::string cut, std::int64_t storedBytes);

// The record as a page shows it: a text longer than 500 characters cut like a page read (with
// isTextTruncated), so a huge copy is never held twice in memory. Looks at the text's head only.
ClipboardItem pageCopy(ClipboardItem item);

// Binds the 15 columns of `items` at positions 1 to 15.
void bind(Statement& statement, const ClipboardItem& item);

// Reads a row of the item (or page) column list; nothing for a row that is not an item (an id
// that is not a UUID, an unknown kind). With `pageColumns`, column 15 holds the text's length.
std::optional<ClipboardItem> decode(const Statement& row, bool pageColumns);

} // namespace tandle::itemRow
