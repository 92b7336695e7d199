/*
 * Finds the first web link in a text and reduces it to a full URL and a display domain. The text
 * is cut to a prefix, screened for link-like fragments, trimmed and only then searched with the
 * pattern. The match is rejected or shortened by its surroundings before the host is taken from
 * it.
 */
#include "core/text/SmartDetector.h"

#include "core/support/Unicode.h"
#include "core/text/DetectionPatterns.h"
#include "core/text/RegexSearch.h"
#include "core/text/TextScan.h"
#include "core/text/UrlHost.h"

#include <array>

namespace tandle::SmartDetector {

namespace {

constexpr std::size_t maxLinkCharacters = 512;

// A cheap screen that spares most texts the regular expression. It must cover every scheme, prefix
// and ending that patterns::webLink() accepts, or such links are never searched for; it expects
// lower-case text.
bool mentionsLink(const std::string& lowerCased) {
    static constexpr std::array<std::string_view, 11> hints = {
        "http", "www.", ".com", ".org", ".net", ".io", ".dev", ".ai", ".co", ".app", ".edu"};
    for (const auto hint : hints) {
        if (textscan::contains(lowerCased, hint))
            return true;
    }
    return false;
}

bool isTrailingPunctuation(char16_t c) {
    return c == u'.' || c == u',' || c == u';' || c == u')' || c == u'"' || c == u'\'';
}

} // namespace

std::optional<DetectedURL> detectURL(std::string_view input) {
    const std::string examined =
        unicode::sanitizeUtf8(unicode::graphemePrefix(input, maxLinkCharacters));
    if (!mentionsLink(unicode::toLower(examined)))
        return std::nullopt;
    const auto trimmed = icu::UnicodeString::fromUTF8(unicode::trimWhiteSpace(examined));
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only the first match is considered; if a check below rejects it, no later one is tried.
    const auto match = regex::firstMatch(patterns::webLink(), trimmed);
    if (!match)
        return std::nullopt;
    // An address right after "@" is part of an e-mail address.
    if (match->start > 0 && trimmed.charAt(match->start - 1) == u'@')
        return std::nullopt;
    // A bare domain glued to a full stop is more likely a sentence than a link.
    if (match->end < trimmed.length() && trimmed.charAt(match->end) == u'.')
        return std::nullopt;

    icu::UnicodeString link = match->text;
    // The pattern runs up to the next white space and so takes in closing punctuation; a link
    // followed by ")," loses both characters here.
    while (!link.isEmpty() && isTrailingPunctuation(link.charAt(link.length() - 1)))
        link.truncate(link.length() - 1);
    std::string linkText;
    link.toUTF8String(linkText);

    // Lower-cased only for the comparisons, so the URL keeps the case of its path.
    const std::string lowered = unicode::toLower(linkText);
    DetectedURL url;
    if (lowered.starts_with("http://") || lowered.starts_with("https://")) {
        url.urlString = linkText;
    } else {
        url.urlString = "https://" + linkText;
        url.isNakedDomain = !lowered.starts_with("www.");
    }
    const auto host = urlHost(url.urlString);
    if (!host)
        return std::nullopt;
    url.domain = unicode::toLower(*host);
    if (url.domain.starts_with("www."))
        url.domain.erase(0, 4);
    return url;
}

} // namespace tandle::SmartDetector
