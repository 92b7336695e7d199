#pragma once

#include <unicode/regex.h>

// The detectors' shared patterns, each compiled once on first use (internal to core/text).
namespace tandle::patterns {

// rgb()/rgba() with three components and an optional alpha; ignores case.
const icu::RegexPattern* colorExpression();
// "#" and 3 to 8 hexadecimal digits between delimiters or the ends of the text.
const icu::RegexPattern* hexColor();
// A link with a scheme, starting with "www.", or a bare domain; ignores case.
const icu::RegexPattern* webLink();

} // namespace tandle::patterns
