/*
 * Works out panel positions and picks screens by plain arithmetic on the rectangles passed in,
 * keeping no state. Screens are returned as indexes into the caller's list, so they hold only
 * while that list is unchanged.
 */
#include "tandle/shell/PanelPlacement.h"

#include <algorithm>

namespace tandle::panel_placement {

Point underStatusItem(const Rect& button, const Rect& visibleFrame, Size panel) {
    // In a frame from 0 to 1000, a button at 900 and a panel 350 wide give 900 here, then 642 from
    // the right limit. That limit comes last, so it wins in a frame too narrow for both.
    double x = std::max(visibleFrame.minX() + screenInset, button.minX());
    x = std::min(x, visibleFrame.maxX() - panel.width - screenInset);
    return Point{x, button.minY() - panel.height - belowStatusItemGap};
}

// Of 460 points of spare height, 285.2 go below the panel and 174.8 above.
Point centred(const Rect& visibleFrame, Size panel) {
    return Point{visibleFrame.minX() + (visibleFrame.width() - panel.width) * 0.5,
                 visibleFrame.minY() +
                     (visibleFrame.height() - panel.height) * spotlightHeightFactor};
}

Rect docked(const Rect& v, std::string_view edge, double neededHeight) {
    const double tall = v.height() - 2 * screenInset;
    Rect frame;
    if (edge == "left") {
        frame = Rect::make(v.minX() + screenInset, v.minY() + screenInset, sidePanelWidth, tall);
    } else if (edge == "bottom") {
        // Taking off 32 leaves 16 on either side, until the cap applies from a frame width of 892.
        const double width = std::min(v.width() - 32, bottomDockMaxWidth);
        frame = Rect::make(v.midX() - width / 2, v.minY() + screenInset, width, bottomDockHeight);
    } else {
        frame = Rect::make(v.maxX() - sidePanelWidth - screenInset, v.minY() + screenInset,
                           sidePanelWidth, tall);
    }
    // In a frame 800 high, a side dock needing 796 starts at 8 and would end at 804, so clamping
    // lowers its foot to 4.
    frame.size.height = std::max(frame.height(), neededHeight);
    if (const auto inside = clamped(frame, v))
        frame.origin = *inside;
    return frame;
}

std::optional<Point> clamped(const Rect& frame, const Rect& v) {
    const double x = std::max(v.minX(), std::min(frame.minX(), v.maxX() - frame.width()));
    const double y = std::max(v.minY(), std::min(frame.minY(), v.maxY() - frame.height()));
    if (x == frame.minX() && y == frame.minY())
        return std::nullopt;
    return Point{x, y};
}

std::optional<std::size_t> screenContaining(const std::vector<Rect>& frames, Point point) {
    // As a mouse location is tested against a screen: the top row belongs to the screen and the
    // row at its bottom edge to the screen below.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Rect& f = frames[i];
        if (point.x >= f.minX() && point.x < f.maxX() && point.y > f.minY() && point.y <= f.maxY())
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> screenMostOverlapping(const std::vector<Rect>& frames,
                                                 const Rect& rect) {
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Rect& f = frames[i];
        const double w = std::min(f.maxX(), rect.maxX()) - std::max(f.minX(), rect.minX());
        const double h = std::min(f.maxY(), rect.maxY()) - std::max(f.minY(), rect.minY());
        // The strict comparison keeps the first of equal overlaps, and screens that merely touch
        // the rectangle don't count.
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = i;
        }
    }
    return best;
}

} // namespace tandle::panel_placement
