/*
 * Turns one detected colour into four strings ready to copy. The channels, fractions of 1, are
 * scaled to integers up to 255 and, on their own path, to hue, saturation and lightness, so
 * neither result carries the other's rounding. One test of the alpha then picks the form with or
 * without it for each notation but HEX, which takes the colour's own string as it is.
 */
#include "tandle/spotlight/SpotlightColorFormats.h"

#include <algorithm>
#include <cmath>

namespace tandle {

namespace {

// QString's printf formats numbers in the C locale, whatever the process's locale is.
QString format(const char* pattern, auto... values) {
    return QString::asprintf(pattern, values...);
}

// Halves away from zero.
int rounded(double value) {
    return int(std::round(value));
}

} // namespace

std::vector<SpotlightColorFormat> spotlightColorFormats(const DetectedColor& color) {
    const double r = color.red, g = color.green, b = color.blue, a = color.alpha;
    const int red = rounded(r * 255), green = rounded(g * 255), blue = rounded(b * 255);
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double delta = high - low;
    const double lightness = (high + low) / 2;
    double hue = 0, saturation = 0;
    // Greys skip this block and keep hue and saturation at 0; black and white would otherwise
    // divide by zero in the saturation as well.
    if (delta != 0) {
        saturation = lightness > 0.5 ? delta / (2 - high - low) : delta / (high + low);
        double sextant = 0;
        // Exact comparison works because high is a copy of one channel. Red 1, green 0, blue 0.5
        // gives (0 - 0.5) / 1 + 6 = 5.5, hence a hue of 330; without the 6 it would be negative.
        if (high == r)
            sextant = (g - b) / delta + (g < b ? 6 : 0);
        else if (high == g)
            sextant = (b - r) / delta + 2;
        else
            sextant = (r - g) / delta + 4;
        hue = sextant / 6 * 360;
    }
    const int h = rounded(hue), s = rounded(saturation * 100), l = rounded(lightness * 100);
    const bool opaque = a >= 0.999;
    std::vector<SpotlightColorFormat> formats;
    formats.push_back({QStringLiteral("HEX"), QString::fromStdString(color.hexString)});
    formats.push_back(
        {QStringLiteral("RGB"), opaque ? format("rgb(%d, %d, %d)", red, green, blue)
                                       : format("rgba(%d, %d, %d, %.2f)", red, green, blue, a)});
    formats.push_back(
        {QStringLiteral("HSL"), opaque ? format("hsl(%d, %d%%, %d%%)", h, s, l)
                                       : format("hsla(%d, %d%%, %d%%, %.2f)", h, s, l, a)});
    formats.push_back(
        {QStringLiteral("SwiftUI"),
         opaque ? format("Color(red: %.2f, green: %.2f, blue: %.2f)", r, g, b)
                : format("Color(red: %.2f, green: %.2f, blue: %.2f, opacity: %.2f)", r, g, b, a)});
    return formats;
}

} // namespace tandle
