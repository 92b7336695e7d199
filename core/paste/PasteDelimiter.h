#pragma once

#include "core/model/ClipboardItem.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandle {

// The separator that joins several items into one text ("pasteAllDelimiter"). The raw value is
// the separator itself.
enum class PasteDelimiter { newline, comma, space, tab, semicolon };

// In menu order.
inline constexpr std::array<PasteDelimiter, 5> allPasteDelimiters{
    PasteDelimiter::newline, PasteDelimiter::comma, PasteDelimiter::space, PasteDelimiter::tab,
    PasteDelimiter::semicolon};

std::string_view rawValue(PasteDelimiter delimiter);
// "Newline", "Comma", ...; also the short name.
std::string_view title(PasteDelimiter delimiter);
std::string_view shortName(PasteDelimiter delimiter);
// "Comma (, )", "Tab (\t)" with a literal backslash and t, ...
std::string_view displayName(PasteDelimiter delimiter);
// The sign shown on a chip: "\n" and "\t" as two characters, "␣" for the space.
std::string_view symbol(PasteDelimiter delimiter);

// None when the text is not one of the five separators.
std::optional<PasteDelimiter> pasteDelimiterFromRawValue(std::string_view raw);
// How a stored "pasteAllDelimiter" value is read: anything that names no separator is newline.
PasteDelimiter pasteDelimiterFromStoredValue(std::string_view stored);

// Each item's value (a text's text, an image's original path, a file's path or else its name),
// items without one skipped, joined by the separator.
std::string join(const std::vector<ClipboardItem>& items, PasteDelimiter delimiter);

} // namespace tandle
