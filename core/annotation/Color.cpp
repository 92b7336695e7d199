/*
 * Parses hexadecimal colour text: fromHex trims it, drops one "#", packs the leading hex digits
 * into an integer and lets the length of the text, not the number of digits read, choose the
 * layout.
 */
#include "core/annotation/Color.h"

#include "core/support/Unicode.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tandle {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

double byteAt(std::uint64_t value, int shift) {
    return static_cast<double>((value >> shift) & 0xFF) / 255.0;
}

} // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
    const std::string trimmed = unicode::trimWhiteSpace(text);
    std::string_view rest = trimmed;
    if (!rest.empty() && rest.front() == '#')
        rest.remove_prefix(1);

    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : rest) {
        const int d = hexDigit(c);
        // Stopping early leaves the value short: "12345G" is six characters long but reads as
        // 0x12345, giving red 0x01, green 0x23 and blue 0x45.
        if (d < 0)
            break;
        value = (value << 4) | static_cast<std::uint64_t>(d);
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    // Characters as the user sees them; only 6 or 8 pass, so the value read cannot overflow.
    const std::size_t length = unicode::graphemeCount(rest);
    // Alpha is the lowest byte of the long form, so its colour bytes sit 8 bits higher than in the
    // short one.
    if (length == 8)
        return Color{byteAt(value, 24), byteAt(value, 16), byteAt(value, 8), byteAt(value, 0)};
    if (length == 6)
        return Color{byteAt(value, 16), byteAt(value, 8), byteAt(value, 0), 1.0};
    return std::nullopt;
}

} // namespace tandle
