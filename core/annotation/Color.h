#pragma once

#include <optional>
#include <string_view>

namespace tandle {

// An sRGB colour, components 0 to 1, as the annotation marks give it in hexadecimal text.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // "RRGGBB" or "RRGGBBAA", with one optional leading "#", white space around it ignored.
    // The digits are read from the start up to the first character that is not one; the length
    // test counts every character after the "#", digits or not. Anything else gives none.
    static std::optional<Color> fromHex(std::string_view text);

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace tandle
