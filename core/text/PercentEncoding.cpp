/*
 * Percent-encodes and decodes UTF-8 text byte by byte. Encoding can't fail, while decoding gives
 * none for the whole text on any malformed escape.
 */
#include "core/text/PercentEncoding.h"

#include "core/support/Unicode.h"

#include <charconv>

namespace tandle {

namespace {

bool staysAsIs(unsigned char c) {
    static constexpr std::string_view marks = "-._~!$'()*,;:@";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           marks.find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::string percentEncodeQueryValue(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Without the unsigned type a byte from 0x80 up could be negative and index outside the
        // digits.
        const auto c = static_cast<unsigned char>(ch);
        if (staysAsIs(c)) {
            out += ch;
        } else {
            // The high half comes first: a space (0x20) becomes "%20", and "é" (0xC3 0xA9) becomes
            // "%C3%A9".
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Exactly two hexadecimal digits (from_chars takes no sign for an unsigned value).
        unsigned byte = 0;
        const char* digits = text.data() + i + 1;
        // The size test must come first, as it keeps from_chars inside the text: in "%4", i + 2
        // equals the size of 2, so decoding fails.
        if (i + 2 >= text.size() || std::from_chars(digits, digits + 2, byte, 16).ptr != digits + 2)
            return std::nullopt;
        out += static_cast<char>(byte);
        i += 2;
    }
    // Valid input can still decode to invalid UTF-8, as "%FF" does.
    if (!unicode::isValidUtf8(out))
        return std::nullopt;
    return out;
}

} // namespace tandle
