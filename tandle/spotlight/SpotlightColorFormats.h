#pragma once

#include "core/text/DetectedColor.h"

#include <QString>

#include <vector>

namespace tandle {

// One notation of a detected colour: the chip's label (also its identity) and the copied value.
struct SpotlightColorFormat {
    QString label;
    QString value;
};

// "HEX", "RGB", "HSL", "SwiftUI", in that order. An alpha of 0.999 or more counts as opaque;
// the numbers never follow the locale (a full stop as decimal separator).
std::vector<SpotlightColorFormat> spotlightColorFormats(const DetectedColor& color);

} // namespace tandle
