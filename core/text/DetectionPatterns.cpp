/*
 * Builds the regular expressions that the detectors share, each held in a function-local static so
 * it is compiled on the first call and then reused. A pattern that fails to compile stays null,
 * which regex::firstMatch treats as no match.
 */
#include "core/text/DetectionPatterns.h"

#include "core/text/RegexSearch.h"

namespace tandle::patterns {

const icu::RegexPattern* colorExpression() {
    static const auto pattern = regex::compile(
        uR"re(rgba?\s*\(\s*(\d{1,3})\s*,\s*(\d{1,3})\s*,\s*(\d{1,3})(?:\s*,\s*([0-9.]+))?\s*\))re",
        UREGEX_CASE_INSENSITIVE);
    return pattern.get();
}

const icu::RegexPattern* hexColor() {
    // The delimiters are part of the match, so the digits have to be read from group 1. Any length
    // from 3 to 8 matches here, 5 and 7 included.
    static const auto pattern =
        regex::compile(uR"re((?:^|[\s:;,"'\(])#([0-9a-fA-F]{3,8})(?:$|[\s:;,"'\)]))re", 0);
    return pattern.get();
}

const icu::RegexPattern* webLink() {
    static const auto pattern = regex::compile(
        uR"re((https?://[^\s/$.?#].[^\s]*|www\.[^\s/$.?#].[^\s]*|\b(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?\.)+(?:com|org|net|io|dev|ai|co|app|edu)\b(?:/[^\s]*)?))re",
        UREGEX_CASE_INSENSITIVE);
    return pattern.get();
}

} // namespace tandle::patterns
