/*
 * Recognises a short text as a colour and returns its hex form and channel fractions. detectColor
 * first rejects long or unlikely texts cheaply, then tries the expression pattern and after it the
 * hex pattern. Both routes end in makeColor, so equal colours get the same hex string however they
 * were written.
 */
#include "core/text/SmartDetector.h"

#include "core/support/Unicode.h"
#include "core/text/DetectionPatterns.h"
#include "core/text/RegexSearch.h"
#include "core/text/TextScan.h"

#include <charconv>
#include <cstdio>

namespace tandle::SmartDetector {

namespace {

constexpr std::size_t maxColorCharacters = 100;

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// A component of one to three ASCII digits; other decimal digits the pattern admits do not parse.
std::optional<int> parseComponent(const std::optional<icu::UnicodeString>& group) {
    if (!group)
        return std::nullopt;
    const std::string digits = utf8(*group);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole group must be consumed; a number followed by anything else is refused.
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::optional<double> parseAlpha(const icu::UnicodeString& group) {
    const std::string number = utf8(group);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

DetectedColor makeColor(int red, int green, int blue, double alpha) {
    // Room for "#", six digits and the terminating null, so each channel must lie in 0 to 255.
    // 255, 128, 0 gives "#FF8000" and a green of about 0.502.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", red, green, blue);
    return {hex, red / 255.0, green / 255.0, blue / 255.0, alpha};
}

std::optional<DetectedColor> fromExpression(const regex::Match& match) {
    const auto red = parseComponent(match.groups[1]);
    const auto green = parseComponent(match.groups[2]);
    const auto blue = parseComponent(match.groups[3]);
    if (!red || !green || !blue || *red > 255 || *green > 255 || *blue > 255)
        return std::nullopt;
    double alpha = 1;
    // Unlike the channels, which are refused above 255, alpha is clamped: 1.5 becomes 1. A missing
    // or unparsable alpha leaves the colour opaque.
    if (match.groups[4]) {
        if (const auto parsed = parseAlpha(*match.groups[4]))
            alpha = *parsed <= 0 ? 0 : (*parsed > 1 ? 1 : *parsed);
    }
    return makeColor(*red, *green, *blue, alpha);
}

int hexPair(const std::string& digits, std::size_t at) {
    int value = 0;
    std::from_chars(digits.data() + at, digits.data() + at + 2, value, 16);
    return value;
}

std::optional<DetectedColor> fromHexDigits(const std::string& digits) {
    if (digits.size() == 6)
        return makeColor(hexPair(digits, 0), hexPair(digits, 2), hexPair(digits, 4), 1);
    if (digits.size() == 3) {
        // Short codes double each digit, so "f80" becomes "ff8800" and the second call takes the
        // six-digit branch.
        const std::string doubled{digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
        return fromHexDigits(doubled);
    }
    return std::nullopt; // 4, 5, 7 or 8 digits name no colour here
}

} // namespace

std::optional<DetectedColor> detectColor(std::string_view input) {
    // Counting one past the limit tells exactly 100 characters from more without walking a long
    // text. White space around the colour counts too.
    if (unicode::graphemeCountUpTo(input, maxColorCharacters + 1) > maxColorCharacters)
        return std::nullopt;
    const std::string text = unicode::sanitizeUtf8(input);
    if (!textscan::contains(text, "#") && !textscan::contains(text, "rgb") &&
        !textscan::contains(text, "RGB"))
        return std::nullopt;
    const auto trimmed = icu::UnicodeString::fromUTF8(unicode::trimWhiteSpace(text));
    // A matching expression settles the result, even when a channel is out of range; the hex
    // pattern is not tried then.
    if (const auto match = regex::firstMatch(patterns::colorExpression(), trimmed))
        return fromExpression(*match);
    const auto match = regex::firstMatch(patterns::hexColor(), trimmed);
    if (!match || !match->groups[1])
        return std::nullopt;
    return fromHexDigits(utf8(*match->groups[1]));
}

} // namespace tandle::SmartDetector
