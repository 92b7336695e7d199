/*
 * Scans UTF-8 one code point at a time to test for blanks and cut them from the ends of a view.
 */
#include "core/text/TextScan.h"

#include "core/support/Unicode.h"

#include <unicode/uchar.h>

namespace tandle::textscan {

bool isBlank(char32_t c) {
    return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

std::string_view trimBlanks(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!isBlank(unicode::nextCodePoint(text, next)))
            break;
        start = next;
    }
    // Each non-blank moves the end past itself: "  a b " gives start 2, end 5.
    std::size_t end = start, i = start;
    while (i < text.size()) {
        if (!isBlank(unicode::nextCodePoint(text, i)))
            end = i;
    }
    return text.substr(start, end - start);
}

} // namespace tandle::textscan
