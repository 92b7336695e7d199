#include "core/model/PasteboardPillText.h"

#include "core/support/Unicode.h"

#include <unicode/uchar.h>

namespace tandle {

namespace {

// Only the first 300 characters after the leading blanks are looked at.
constexpr std::size_t scanLength = 300;

bool isLineBreak(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceSeparator(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// Space separators and tab: what is trimmed from the ends of a cut text.
bool isBlank(char32_t c) {
    return c == U'\t' || isSpaceSeparator(c);
}

// The set the text is split at: space separators, tab and the line breaks.
bool isSeparator(char32_t c) {
    return isBlank(c) || isLineBreak(c);
}

// Byte offset of the first character (grapheme cluster) that does not start with white space
// or a line break.
std::size_t leadingBlankLength(std::string_view text) {
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t next = offset;
        const char32_t first = unicode::nextCodePoint(text, next);
        if (!unicode::isWhiteSpace(first) && !isLineBreak(first))
            break;
        offset += unicode::graphemePrefixLength(text.substr(offset), 1);
    }
    return offset;
}

std::string collapseSeparators(std::string_view text) {
    std::string out;
    std::size_t pieceStart = 0;
    std::size_t offset = 0;
    auto flushPiece = [&](std::size_t end) {
        if (end > pieceStart) {
            if (!out.empty())
                out += ' ';
            out.append(text.substr(pieceStart, end - pieceStart));
        }
    };
    while (offset < text.size()) {
        const std::size_t start = offset;
        if (isSeparator(unicode::nextCodePoint(text, offset))) {
            flushPiece(start);
            pieceStart = offset;
        }
    }
    flushPiece(text.size());
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t start = offset;
        if (!isBlank(unicode::nextCodePoint(text, offset))) {
            begin = std::min(begin, start);
            end = offset;
        }
    }
    return begin < end ? text.substr(begin, end - begin) : std::string_view{};
}

} // namespace

std::string PasteboardPillText::format(std::string_view input) {
    const std::string text = unicode::sanitizeUtf8(input);
    const std::string_view rest = std::string_view(text).substr(leadingBlankLength(text));
    if (rest.empty())
        return {};
    const std::string collapsed =
        collapseSeparators(rest.substr(0, unicode::graphemePrefixLength(rest, scanLength)));
    if (unicode::graphemeCountUpTo(collapsed, maxLength + 1) <= maxLength)
        return collapsed;
    const std::string_view head(collapsed.data(),
                                unicode::graphemePrefixLength(collapsed, maxLength));
    return std::string(trimBlanks(head)) + "\u2026";
}

} // namespace tandle
