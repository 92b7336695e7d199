/*
 * Keeps the four texts of each separator in one switch that the accessors read, directly or
 * through one another. Parsing uses the same switch backwards, comparing raw values until one
 * matches. Joining picks one optional string per item by its kind and puts the raw value between
 * those that are present.
 */
#include "core/paste/PasteDelimiter.h"

namespace tandle {

namespace {

struct DelimiterText {
    std::string_view raw;
    std::string_view title;
    std::string_view displayName;
    std::string_view symbol;
};

constexpr DelimiterText texts(PasteDelimiter delimiter) {
    switch (delimiter) {
    case PasteDelimiter::newline:
        return {"\n", "Newline", "Newline", "\\n"};
    case PasteDelimiter::comma:
        return {", ", "Comma", "Comma (, )", ","};
    case PasteDelimiter::space:
        return {" ", "Space", "Space ( )", "\u2423"};
    case PasteDelimiter::tab:
        return {"\t", "Tab", "Tab (\\t)", "\\t"};
    case PasteDelimiter::semicolon:
        return {"; ", "Semicolon", "Semicolon (; )", ";"};
    }
    // Reached only by a value outside the enum, which then reads as newline, just as an unknown
    // stored value does.
    return {"\n", "Newline", "Newline", "\\n"};
}

// The reference points into the item, so it lasts no longer than the item does.
const std::optional<std::string>& valueOf(const ClipboardItem& item) {
    switch (item.kind) {
    case ItemKind::text:
        return item.text;
    case ItemKind::image:
        return item.originalPath;
    case ItemKind::file:
        return item.filePath ? item.filePath : item.fileName;
    }
    return item.text;
}

} // namespace

std::string_view rawValue(PasteDelimiter delimiter) {
    return texts(delimiter).raw;
}

std::string_view title(PasteDelimiter delimiter) {
    return texts(delimiter).title;
}

std::string_view shortName(PasteDelimiter delimiter) {
    return title(delimiter);
}

std::string_view displayName(PasteDelimiter delimiter) {
    return texts(delimiter).displayName;
}

std::string_view symbol(PasteDelimiter delimiter) {
    return texts(delimiter).symbol;
}

std::optional<PasteDelimiter> pasteDelimiterFromRawValue(std::string_view raw) {
    for (PasteDelimiter delimiter : allPasteDelimiters) {
        if (rawValue(delimiter) == raw) {
            return delimiter;
        }
    }
    return std::nullopt;
}

PasteDelimiter pasteDelimiterFromStoredValue(std::string_view stored) {
    return pasteDelimiterFromRawValue(stored).value_or(PasteDelimiter::newline);
}

std::string join(const std::vector<ClipboardItem>& items, PasteDelimiter delimiter) {
    std::string joined;
    // A flag rather than a test for an empty result, because a present but empty first value still
    // counts: "" and "b" joined by comma give ", b".
    bool first = true;
    for (const ClipboardItem& item : items) {
        const std::optional<std::string>& value = valueOf(item);
        if (!value) {
            continue;
        }
        if (!first) {
            joined += rawValue(delimiter);
        }
        joined += *value;
        first = false;
    }
    return joined;
}

} // namespace tandle
