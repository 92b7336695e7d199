#pragma once

#include "core/image/RgbaPixels.h"
#include "core/support/Geometry.h"

#include <optional>

// The numbers of an exported annotation image: how canvas points become pixels of the image,
// which pixels the pending crop keeps, and how a crop asked of the editor is held to the image.
// Pixel space has its origin at the image's top-left corner and y growing downward, as canvas
// points do, so no flip is needed.
namespace tandle::AnnotationRenderGeometry {

// Crop boxes this small or smaller on either side are ignored by the export.
inline constexpr double minimumCropSide = 5;
// The export's crop origin keeps this far from the image's right and bottom edges.
inline constexpr int cropEdgeMargin = 10;

struct RenderScale {
    double sx = 1; // pixels per canvas point across
    double sy = 1; // and down
    double s = 1;  // their mean: what every length of the drawing is multiplied by

    // A canvas point in pixels.
    Point map(Point p) const { return {sx * p.x, sy * p.y}; }
};

// For an image of W x H pixels shown at `displaySize` points; a side of 1 point or less counts
// as 1, and no display size means one pixel per point.
RenderScale renderScale(int pixelWidth, int pixelHeight, std::optional<Size> displaySize);

// The pixels the export keeps: the part of the crop box on the image, scaled to pixels, when both
// its sides are wider than 5 points, its origin kept 10 pixels inside the right and bottom edges
// (and never negative), and cut at the image's edges; otherwise the whole image. At least one pixel
// each way.
PixelRect exportCropRect(std::optional<Rect> cropBox, int pixelWidth, int pixelHeight,
                         const RenderScale& scale);

// A crop the editor asks for, held to the image: the origin within the image, the size cut at
// its edges but at least 1 x 1, so the result is never empty.
PixelRect clampedPixelRect(const Rect& pixelRect, int pixelWidth, int pixelHeight);

// The region of the image a redaction covers: its bounds scaled to pixels, edges rounded to the
// nearest pixel and cut at the image; none when the scaled box is 2 pixels or less either way.
std::optional<PixelRect> redactionRegion(const Rect& bounds, const RenderScale& scale,
                                         int pixelWidth, int pixelHeight);

} // namespace tandle::AnnotationRenderGeometry
