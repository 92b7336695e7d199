/*
 * Computes where a window goes by plain arithmetic on its arguments, with no state kept. origin
 * passes the anchor to screenOf, which compares it with the full screen frames, then hands the
 * winning screen's visible frame to besideAnchor. Without an anchor or a match it turns to
 * centred.
 */
#include "tandle/preview/PreviewPlacement.h"

#include <algorithm>

namespace tandle::preview_placement {

Point besideAnchor(const Rect& anchor, const Rect& v, Size window) {
    double x = anchor.maxX() + anchorGap;
    // With y up, level top edges mean taking the height off the anchor's top: 900 and a height of
    // 300 give 600.
    double y = anchor.maxY() - window.height;
    if (v.maxX() < x + window.width)
        x = anchor.minX() - window.width - anchorGap;
    // The lower bound last, so a window larger than the frame keeps its left or bottom edge in.
    x = std::max(v.minX() + screenInset, std::min(v.maxX() - window.width - screenInset, x));
    y = std::max(v.minY() + screenInset, std::min(v.maxY() - window.height - screenInset, y));
    return Point{x, y};
}

Point centred(const Rect& v, Size window) {
    return Point{v.midX() - window.width * 0.5, v.midY() - window.height * 0.5};
}

std::optional<std::size_t> screenOf(const std::vector<Rect>& frames, const Rect& window) {
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Rect& f = frames[i];
        const double w = std::min(f.maxX(), window.maxX()) - std::max(f.minX(), window.minX());
        const double h = std::min(f.maxY(), window.maxY()) - std::max(f.minY(), window.minY());
        // Frames that only touch give a width or height of 0 and don't count; the strict
        // comparison keeps the earlier frame on a tie.
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = i;
        }
    }
    return best;
}

std::optional<Point> origin(const std::optional<Rect>& anchor,
                            const std::vector<ScreenFrames>& screens,
                            const std::optional<ScreenFrames>& mainScreen, Size size) {
    if (anchor) {
        std::vector<Rect> frames;
        for (const ScreenFrames& screen : screens)
            frames.push_back(screen.frame);
        // frames keeps the order of screens, so the index fits both.
        if (const auto index = screenOf(frames, *anchor))
            return besideAnchor(*anchor, screens[*index].visibleFrame, size);
    }
    if (mainScreen)
        return centred(mainScreen->visibleFrame, size);
    return std::nullopt;
}

} // namespace tandle::preview_placement
