#pragma once

#include <unicode/unistr.h>

namespace tandle {

// The word with its first letter (or number) in title case and the rest in lower case, by the
// root locale's full mappings (internal to core/text).
icu::UnicodeString titleCasedWord(const icu::UnicodeString& word);

} // namespace tandle
