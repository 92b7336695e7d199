#pragma once

#include "core/annotation/AnnotationResizeHandle.h"
#include "core/support/Geometry.h"

#include <optional>

// Pure geometry of the pending crop box in canvas points (y grows downward). The image bounds
// passed in are the displayed image's rectangle, with origin (0, 0).
namespace tandle::CropBoxGeometry {

// A handle drag never makes the box narrower or lower than this.
inline constexpr double minimumSide = 20;

struct Hit {
    // The corner or edge under the point, if any.
    std::optional<AnnotationResizeHandle> handle;
    // On a handle or inside the box.
    bool hit = false;
    friend bool operator==(const Hit&, const Hit&) = default;
};

// Corners within `cornerRadius` first, then the nearest edge within `edgeTolerance` (ties: top,
// bottom, leading, trailing), else whether the box contains the point.
Hit hitTest(const Rect& box, Point p, double cornerRadius, double edgeTolerance);

// The box with the side(s) of `handle` dragged to p clamped into the image. The 20-point minimum
// is applied after the clamp, so near the image's edge the box may reach past it.
Rect resize(const Rect& box, AnnotationResizeHandle handle, Point p, const Rect& image);

// The box moved by (dx, dy) and pushed back inside the image; a box larger than the image ends
// flush with the image's maximum edges.
Rect move(const Rect& box, Point translation, const Rect& image);

// The part of the box that lies on the image (zero size when none does): what a crop can cut,
// since a box may reach past the image after a resize near its edge or a move of a box larger
// than the image.
Rect clippedToImage(const Rect& box, const Rect& image);

} // namespace tandle::CropBoxGeometry
