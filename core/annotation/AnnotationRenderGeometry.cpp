/*
 * Converts canvas points to image pixels for an export. The scale is worked out first from the
 * image and display sizes, then passed to the functions that place crops and redactions. The crop
 * functions clamp the origin before they measure the size, because the room left depends on where
 * the origin ended up.
 */
#include "core/annotation/AnnotationRenderGeometry.h"

#include "core/annotation/CropBoxGeometry.h"

#include <algorithm>
#include <cmath>

namespace tandle::AnnotationRenderGeometry {

namespace {

// Keeps the divisor in renderScale from being zero or negative.
double atLeastOne(double v) {
    return v <= 1 ? 1 : v;
}

// Whole pixels of a non-negative length, at least one.
int wholePixels(double length) {
    return std::max(static_cast<int>(std::floor(length)), 1);
}

} // namespace

RenderScale renderScale(int pixelWidth, int pixelHeight, std::optional<Size> displaySize) {
    const Size shown = displaySize.value_or(
        Size{static_cast<double>(pixelWidth), static_cast<double>(pixelHeight)});
    RenderScale scale;
    // A 2000 x 1000 image shown at 1000 x 500 gives 2 both ways. If the two differ, positions use
    // their own axis while lengths use the mean.
    scale.sx = pixelWidth / atLeastOne(shown.width);
    scale.sy = pixelHeight / atLeastOne(shown.height);
    scale.s = (scale.sx + scale.sy) / 2;
    return scale;
}

PixelRect exportCropRect(std::optional<Rect> cropBox, int pixelWidth, int pixelHeight,
                         const RenderScale& scale) {
    // A box may reach past the image after a resize near its edge; only its part on the image
    // is cut, or a box past the left edge would export pixels right of it.
    if (cropBox && scale.sx > 0 && scale.sy > 0)
        cropBox = CropBoxGeometry::clippedToImage(
            *cropBox, Rect::make(0, 0, pixelWidth / scale.sx, pixelHeight / scale.sy));
    // Tested after the clipping, so a large box with only a sliver of 5 points or less on the
    // image exports the whole image.
    if (!cropBox || !(cropBox->width() > minimumCropSide) || !(cropBox->height() > minimumCropSide))
        return PixelRect{0, 0, pixelWidth, pixelHeight};
    // The upper limit first, then the lower: an image under 10 pixels starts at 0.
    const double x =
        std::max(std::min(scale.sx * cropBox->minX(), double(pixelWidth - cropEdgeMargin)), 0.0);
    const double y =
        std::max(std::min(scale.sy * cropBox->minY(), double(pixelHeight - cropEdgeMargin)), 0.0);
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    // The size is limited by the room right of the clamped origin. On a 100-pixel-wide image at
    // scale 1, a crop from 93 to 100 starts at 90 and stays 7 wide.
    const double w = std::min(pixelWidth - x, scale.sx * cropBox->width());
    const double h = std::min(pixelHeight - y, scale.sy * cropBox->height());
    // Rounding up to one pixel could pass the edge, so the size is limited again from the
    // whole-pixel origin.
    return PixelRect{px, py, std::min(wholePixels(w), pixelWidth - px),
                     std::min(wholePixels(h), pixelHeight - py)};
}

PixelRect clampedPixelRect(const Rect& pixelRect, int pixelWidth, int pixelHeight) {
    // Stopping at the last pixel leaves room for one: an origin of 150 on a 100-pixel-wide image
    // becomes 99, with width 1.
    const double x = std::max(std::min(pixelRect.minX(), double(pixelWidth - 1)), 0.0);
    const double y = std::max(std::min(pixelRect.minY(), double(pixelHeight - 1)), 0.0);
    const int px = static_cast<int>(std::floor(x));
    const int py = static_cast<int>(std::floor(y));
    const double w = std::min(pixelWidth - x, pixelRect.width());
    const double h = std::min(pixelHeight - y, pixelRect.height());
    return PixelRect{px, py, std::min(wholePixels(w), pixelWidth - px),
                     std::min(wholePixels(h), pixelHeight - py)};
}

std::optional<PixelRect> redactionRegion(const Rect& bounds, const RenderScale& scale,
                                         int pixelWidth, int pixelHeight) {
    const double w = scale.sx * bounds.width();
    const double h = scale.sy * bounds.height();
    // Judged on the exact scaled size, before any rounding; NaN is refused too.
    if (!(w > 2) || !(h > 2))
        return std::nullopt;
    // Edges are rounded, not the size, so boxes that share an edge also share a pixel boundary. A
    // box from 10.4 to 20.6 covers 10 to 21.
    const double x0 = std::round(scale.sx * bounds.minX());
    const double y0 = std::round(scale.sy * bounds.minY());
    const double x1 = std::round(scale.sx * bounds.maxX());
    const double y1 = std::round(scale.sy * bounds.maxY());
    // Far-off boxes are cut before the conversion to int can overflow.
    const auto limit = [](double v, int size) { return std::clamp(v, -1.0, double(size) + 1); };
    // The limits lie just outside the image, so clamping never moves an edge that is on it. On a
    // 100-pixel-wide image, -500 to 40 becomes -1 to 40, width 41, and is then cut to 0 to 40. A
    // box wholly to one side ends up empty.
    const PixelRect rect{static_cast<int>(limit(x0, pixelWidth)),
                         static_cast<int>(limit(y0, pixelHeight)),
                         static_cast<int>(limit(x1, pixelWidth) - limit(x0, pixelWidth)),
                         static_cast<int>(limit(y1, pixelHeight) - limit(y0, pixelHeight))};
    const PixelRect cut = clippedTo(rect, pixelWidth, pixelHeight);
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

} // namespace tandle::AnnotationRenderGeometry
