/*
 * Wraps ICU's regular expressions so that callers see a pattern or null, and a match or none,
 * instead of error codes. ICU calls do nothing once the status holds a failure, so one check can
 * cover a series of them.
 */
#include "core/text/RegexSearch.h"

#include <memory>

namespace tandle::regex {

namespace {
// Matcher work units before a search gives up; the detectors' inputs are short, so this only
// guards against a pathological backtracking case.
constexpr int32_t timeLimit = 2000;
} // namespace

std::unique_ptr<icu::RegexPattern> compile(const char16_t* pattern, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), flags, parseError, status));
    return U_SUCCESS(status) ? std::move(compiled) : nullptr;
}

std::optional<Match> firstMatch(const icu::RegexPattern* pattern, const icu::UnicodeString& text) {
    if (!pattern)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to the text without copying it; the strings placed in the Match are
    // copies that outlive it.
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    if (U_FAILURE(status) || !matcher)
        return std::nullopt;
    matcher->setTimeLimit(timeLimit, status);
    if (!matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    Match match;
    match.start = matcher->start(status);
    match.end = matcher->end(status);
    match.text = matcher->group(status);
    const int32_t count = matcher->groupCount();
    // One extra slot lets group numbers serve as indexes.
    match.groups.resize(static_cast<std::size_t>(count) + 1);
    for (int32_t g = 1; g <= count; ++g) {
        // ICU reports start -1 for a group that took no part, which keeps an unused optional group
        // apart from one that matched nothing.
        if (matcher->start(g, status) >= 0)
            match.groups[static_cast<std::size_t>(g)] = matcher->group(g, status);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    return match;
}

} // namespace tandle::regex
