#pragma once

#include "core/image/RgbaPixels.h"

namespace tandle {

// Turns the pixels of `region` into square cells of `cellSize` pixels, each filled with the mean
// of its pixels inside the region. The cell grid is anchored at (centreX, centreY): a cell edge
// lies there, and every cellSize pixels from it. A pixel belongs to the cell its centre falls in,
// so a fractional size gives cells of alternating whole widths. Pixels outside the region stay.
void pixellate(const RgbaPixels& pixels, PixelRect region, double cellSize, double centreX,
               double centreY);

} // namespace tandle
