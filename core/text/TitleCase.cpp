#include "core/text/TitleCase.h"

#include <unicode/locid.h>
#include <unicode/stringoptions.h>

namespace tandle {

icu::UnicodeString titleCasedWord(const icu::UnicodeString& word) {
    icu::UnicodeString result(word);
    // The whole word is one title-casing segment: no break iterator looks inside it.
    result.toTitle(nullptr, icu::Locale::getRoot(), U_TITLECASE_WHOLE_STRING);
    return result;
}

} // namespace tandle
