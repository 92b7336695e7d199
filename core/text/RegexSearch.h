#pragma once

#include <optional>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <vector>

// First-match searches with ICU's regular-expression engine (internal to core/text).
namespace tandle::regex {

struct Match {
    int32_t start = 0; // UTF-16 offsets of the whole match in the searched text
    int32_t end = 0;
    icu::UnicodeString text;
    std::vector<std::optional<icu::UnicodeString>> groups; // [0] unused; none when not taken
};

// Compiles once; a pattern that does not compile gives none (and every search then fails).
std::unique_ptr<icu::RegexPattern> compile(const char16_t* pattern, uint32_t flags);

// The first match, or none; a failed attempt (error, time-out) counts as no match.
std::optional<Match> firstMatch(const icu::RegexPattern* pattern, const icu::UnicodeString& text);

} // namespace tandle::regex
