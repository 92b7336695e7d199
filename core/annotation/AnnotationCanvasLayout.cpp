/*
 * Works out where the canvas's helpers go and whether they show: blur preview, marquee, crop
 * overlay with its controls and size label, and the inline text field. Everything here is computed
 * from the arguments alone, so there is no shared state and no order of calls to keep. The crop
 * controls and the text field first get a preferred place and then pass through keptWithin, which
 * gives the canvas edges the last word.
 */
#include "core/annotation/AnnotationCanvasLayout.h"

#include "core/annotation/PlaneMath.h"

#include <algorithm>
#include <cmath>

namespace tandle {

std::vector<Rect> MultiRectMask::drawnRects() const {
    std::vector<Rect> drawn;
    for (const Rect& r : rects)
        if (r.width() > 2 && r.height() > 2)
            drawn.push_back(r);
    return drawn;
}

namespace AnnotationCanvasLayout {

namespace {

// A fixed margin, independent of the real width of the controls; wider ones are brought back by
// keptWithin.
constexpr double controlsHalfWidth = 85;
constexpr double controlsOffset = 32;
constexpr double controlsRoomBelow = 36;

} // namespace

std::vector<Rect> blurPreviewRects(const std::vector<AnnotationElement>& elements,
                                   const std::optional<AnnotationElement>& current) {
    std::vector<Rect> rects;
    for (const AnnotationElement& e : elements) {
        if (e.tool != AnnotationTool::blur)
            continue;
        if (current && current->id == e.id && *current != e)
            continue; // shown at its dragged place below
        rects.push_back(e.boundingRect());
    }
    // Also covers a blur mark still being drawn, which has no stored element yet.
    if (current && current->tool == AnnotationTool::blur)
        rects.push_back(current->boundingRect());
    return rects;
}

bool showsOnCanvas(const AnnotationElement& element) {
    switch (element.tool) {
    case AnnotationTool::arrow:
        return plane::distance(element.startPoint, element.endPoint) > 2;
    case AnnotationTool::pen:
    case AnnotationTool::highlighter:
        return element.points.size() >= 2;
    default:
        return true;
    }
}

bool showsMarquee(const Rect& marquee) {
    return marquee.width() > 1 && marquee.height() > 1;
}

bool showsCropOverlay(const std::optional<Rect>& cropBox) {
    return cropBox && cropBox->width() > 2 && cropBox->height() > 2;
}

bool showsThirdsGrid(const Rect& cropBox) {
    return cropBox.width() >= 60 && cropBox.height() >= 60;
}

Rect keptWithin(const Rect& frame, const Rect& bounds) {
    // With bounds from 0 to 100, a length of 30 starting at 85 is moved to 70, while a length of
    // 140 starts at -20 and sticks out by 20 at both ends. The length test also keeps the clamp's
    // limits in order.
    const auto along = [](double start, double length, double low, double high) {
        if (length > high - low)
            return low + (high - low - length) / 2;
        return std::clamp(start, low, high - length);
    };
    return Rect::make(along(frame.minX(), frame.width(), bounds.minX(), bounds.maxX()),
                      along(frame.minY(), frame.height(), bounds.minY(), bounds.maxY()),
                      frame.width(), frame.height());
}

Rect cropControlsFrame(const Rect& cropBox, Size displaySize, Size controls) {
    // On a canvas narrower than 170 the two margins conflict and the right one wins: a width of
    // 100 gives 15.
    const double x = std::min(displaySize.width - controlsHalfWidth,
                              std::max(cropBox.midX(), controlsHalfWidth));
    // Under the box only when they fit there whole.
    const double roomBelow = std::max(controlsRoomBelow, controlsOffset + controls.height / 2);
    // Here y is the centre of the controls, hence half their height in roomBelow. With controls 20
    // high the room is 42: a box ending at 570 on a canvas 600 high needs 612, so they go above
    // it. A box starting at 100 then puts them at 68, and one starting at 40 at 32, over the box
    // itself.
    const double y = cropBox.maxY() + roomBelow > displaySize.height
                         ? std::max(cropBox.minY() - controlsOffset, controlsOffset)
                         : cropBox.maxY() + controlsOffset;
    const Rect placed = Rect::make(x - controls.width / 2, y - controls.height / 2, controls.width,
                                   controls.height);
    return keptWithin(placed, Rect::make(0, 0, displaySize.width, displaySize.height));
}

std::string cropSizeLabel(const Rect& cropBox, Size imagePixels, Size displaySize) {
    // The floor of 1 avoids dividing by zero. An image 2000 pixels wide shown 1000 points wide has
    // a scale of 2, so a box 150.3 wide is labelled 301.
    const double sx = imagePixels.width / std::max(displaySize.width, 1.0);
    const double sy = imagePixels.height / std::max(displaySize.height, 1.0);
    const auto whole = [](double v) {
        return std::to_string(static_cast<long long>(std::round(v)));
    };
    return whole(sx * cropBox.width()) + " \u00D7 " + whole(sy * cropBox.height()) + " px";
}

double inlineTextFieldWidth(double idealWidth) {
    return std::clamp(idealWidth, textFieldMinimumWidth, textFieldMaximumWidth);
}

Point inlineTextFieldCenter(Point anchor) {
    return {std::max(anchor.x + 50, 60.0), anchor.y + 12};
}

Rect inlineTextFieldFrame(Point anchor, Size field, Size displaySize) {
    const Point centre = inlineTextFieldCenter(anchor);
    // A field 350 wide centred at 60 would begin at -115; keptWithin moves it to 0.
    return keptWithin(Rect::make(centre.x - field.width / 2, centre.y - field.height / 2,
                                 field.width, field.height),
                      Rect::make(0, 0, displaySize.width, displaySize.height));
}

} // namespace AnnotationCanvasLayout

} // namespace tandle
