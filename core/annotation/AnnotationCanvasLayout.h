#pragma once

#include "core/annotation/AnnotationElement.h"
#include "core/support/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace tandle {

// The rectangles, in canvas points, through which the blurred copy of the image shows.
struct MultiRectMask {
    std::vector<Rect> rects;

    // The rectangles the mask is made of: those wider and higher than 2 points, in order. Each
    // is drawn rounded by 3 points.
    std::vector<Rect> drawnRects() const;
    static constexpr double cornerSize = 3;
};

// What the annotation canvas draws where, in canvas points (origin at the image's top-left
// corner, y growing downward), apart from the marks themselves.
namespace AnnotationCanvasLayout {

// Size of the live blur preview; the export blurs harder (a scaled 24).
inline constexpr double blurPreviewRadius = 14;

// The bounds of the blur marks, in document order, that the live preview blurs: each stored
// blur mark except one being dragged alone (`current` has its id but differs), then `current`'s
// when it is a blur mark. Marks moved as a group keep their stored place until the drop.
std::vector<Rect> blurPreviewRects(const std::vector<AnnotationElement>& elements,
                                   const std::optional<AnnotationElement>& current);

// An arrow 2 points long or shorter, and a stroke of fewer than 2 points, show nothing on the
// canvas, not even a selection outline.
bool showsOnCanvas(const AnnotationElement& element);

// A marquee is drawn once it is wider and higher than 1 point.
bool showsMarquee(const Rect& marquee);
// The crop overlay shows for a box wider and higher than 2 points.
bool showsCropOverlay(const std::optional<Rect>& cropBox);
// The thirds grid shows in a box at least 60 points wide and high.
bool showsThirdsGrid(const Rect& cropBox);

// Moves `frame` the least that puts it wholly inside `bounds`; along a side where it is larger
// than `bounds`, it is centred on them instead.
Rect keptWithin(const Rect& frame, const Rect& bounds);

// Frame of the size label and Apply/Cancel buttons, `controls` large: centred 32 points under the
// box, or above it (but never higher than 32) when they would not fit whole under it; across, on
// the box's middle kept 85 points from either side of the canvas. Then kept within the canvas.
Rect cropControlsFrame(const Rect& cropBox, Size displaySize, Size controls);

// "W × H px": the box in pixels of the image, rounded half away from zero. `imagePixels` is the
// image's pixel size; display sides of 1 point or less count as 1.
std::string cropSizeLabel(const Rect& cropBox, Size imagePixels, Size displaySize);

// The inline callout field: its ideal width held between 80 and 350 points, centred 50 points
// right of the callout's anchor (never left of 60) and 12 points below it.
inline constexpr double textFieldMinimumWidth = 80;
inline constexpr double textFieldMaximumWidth = 350;
double inlineTextFieldWidth(double idealWidth);
Point inlineTextFieldCenter(Point anchor);
// The field's frame, `field` large, at its centre and kept within the canvas.
Rect inlineTextFieldFrame(Point anchor, Size field, Size displaySize);

} // namespace AnnotationCanvasLayout

} // namespace tandle
