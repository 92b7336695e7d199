#pragma once

#include <string>

namespace tandle {

// A colour found in a text: a hexadecimal code or an rgb()/rgba() expression.
struct DetectedColor {
    std::string hexString; // "#" and six upper-case hexadecimal digits
    double red = 0;        // 0...1, the 0...255 value divided by 255
    double green = 0;
    double blue = 0;
    double alpha = 1;

    friend bool operator==(const DetectedColor&, const DetectedColor&) = default;
};

} // namespace tandle
