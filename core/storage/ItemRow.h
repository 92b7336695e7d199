#pragma once

#include "core/model/ClipboardItem.h"
#include "core/storage/Statement.h"
#include "core/storage/TextHead.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tandle::itemRow {

// A page shows at most this many characters of a text.
inline constexpr std::size_t pageCharacters = 500;

// The record as a page shows it: a text longer than 500 characters cut like a page read (with
// isTextTruncated), so a huge copy is never held twice in memory. Looks at the text's head only.
ClipboardItem pageCopy(ClipboardItem item);
// The record with `text` as its text, as a page shows it: no more of `text` is copied.
ClipboardItem pageCopy(ClipboardItem item, std::string_view text);

// Binds the 15 columns of `items` at positions 1 to 15.
void bind(Statement& statement, const ClipboardItem& item);

// Reads a row of the item column list; nothing for a row that is not an item (an id that is not
// a UUID, an unknown kind). With `heads`, a row of the page column list: its text is read from
// the row that column 16 names, as far as a page shows it.
std::optional<ClipboardItem> decode(const Statement& row, TextHeadReader* heads = nullptr);

} // namespace tandle::itemRow
