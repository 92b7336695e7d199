/*
 * Changes the letter case of a text: upper and lower case pass straight to the Unicode helpers,
 * while title case works word by word over UTF-16.
 */
#include "core/text/TextTransform.h"

#include "core/support/Unicode.h"
#include "core/text/TitleCase.h"

#include <unicode/unistr.h>

namespace tandle::TextTransform {

std::string upperCase(std::string_view text) {
    return unicode::toUpper(text);
}

std::string lowerCase(std::string_view text) {
    return unicode::toLower(text);
}

std::string titleCase(std::string_view text) {
    const auto source = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString result;
    const int32_t length = source.length();
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        const bool space = unicode::isWhiteSpace(static_cast<char32_t>(source.char32At(i)));
        // The first character matches its own kind, so each run advances i. "hello  big" splits
        // into a word, two spaces and a word; the spaces are copied unchanged. moveIndex32 keeps
        // surrogate pairs whole.
        while (i < length &&
               unicode::isWhiteSpace(static_cast<char32_t>(source.char32At(i))) == space)
            i = source.moveIndex32(i, 1);
        const icu::UnicodeString run = source.tempSubStringBetween(start, i);
        result += space ? run : titleCasedWord(run);
    }
    std::string out;
    result.toUTF8String(out);
    return out;
}

} // namespace tandle::TextTransform
