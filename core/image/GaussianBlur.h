#pragma once

#include "core/image/RgbaPixels.h"

#include <array>

namespace tandle {

// Replaces the pixels of `region` with those of the whole image blurred by a Gaussian of
// standard deviation `sigma` pixels, the image taken as extended without end by repeating its
// edge pixels (so edges neither darken nor turn transparent). Pixels outside the region stay.
// The Gaussian is approximated by three box blurs along each axis, whose variance equals sigma
// squared (within a few percent of the true curve); the cost per pixel does not grow with sigma.
void gaussianBlur(const RgbaPixels& pixels, PixelRect region, double sigma);

// The radii of the three boxes that stand in for a Gaussian of this sigma.
std::array<int, 3> gaussianBoxRadii(double sigma);

} // namespace tandle
