/*
 * Picks a side of the pointer for each axis separately, then clamps the result into the frame.
 */
#include "core/model/PickerPlacement.h"

#include <algorithm>

namespace tandle {

namespace {

// Gap between the pointer and the panel.
constexpr double offset = 8;

} // namespace

Point PickerPlacement::origin(Point mouse, Size panelSize, const Rect& visibleFrame) {
    const double w = panelSize.width;
    const double h = panelSize.height;
    double x = mouse.x + offset;
    // With the pointer at x 950, a width of 200 and a right edge at 1000, 1158 overshoots, so x
    // becomes 742.
    if (visibleFrame.maxX() < mouse.x + offset + w)
        x = mouse.x - offset - w;
    double y = mouse.y - offset - h;
    if (y < visibleFrame.minY())
        y = mouse.y + offset;
    x = std::max(visibleFrame.minX(), std::min(x, visibleFrame.maxX() - w));
    y = std::max(visibleFrame.minY(), std::min(y, visibleFrame.maxY() - h));
    return {x, y};
}

} // namespace tandle
