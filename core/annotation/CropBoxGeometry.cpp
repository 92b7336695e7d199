/*
 * Computes how a pointer acts on a crop box: hitTest finds the handle or interior under a point,
 * resize and move derive a new box from the one passed in, and clippedToImage cuts a box down to
 * its part on the image. No state is kept between calls, so a result depends only on its
 * arguments. Both resize and move can return a box that reaches past the image, and clippedToImage
 * is the step that removes the excess.
 */
#include "core/annotation/CropBoxGeometry.h"

#include "core/annotation/AnnotationGeometry.h"
#include "core/annotation/PlaneMath.h"

#include <algorithm>
#include <array>

namespace tandle::CropBoxGeometry {

using Handle = AnnotationResizeHandle;

Hit hitTest(const Rect& box, Point p, double cornerRadius, double edgeTolerance) {
    const Point tl{box.minX(), box.minY()}, tr{box.maxX(), box.minY()};
    const Point bl{box.minX(), box.maxY()}, br{box.maxX(), box.maxY()};
    const std::array<std::pair<Handle, Point>, 4> corners{{{Handle::topLeading, tl},
                                                           {Handle::topTrailing, tr},
                                                           {Handle::bottomLeading, bl},
                                                           {Handle::bottomTrailing, br}}};
    // Corners are tested before edges because a corner also lies on two edges at distance zero and
    // would otherwise be reported as an edge. When a small box has several corners in range, the
    // first in the array wins, not the nearest.
    for (const auto& [handle, corner] : corners)
        if (plane::distance(p, corner) <= cornerRadius)
            return {handle, true};
    using AnnotationGeometry::distance;
    const std::array<std::pair<Handle, double>, 4> edges{{{Handle::top, distance(p, tl, tr)},
                                                          {Handle::bottom, distance(p, bl, br)},
                                                          {Handle::leading, distance(p, tl, bl)},
                                                          {Handle::trailing, distance(p, tr, br)}}};
    const auto nearest = std::min_element(edges.begin(), edges.end(), [](auto& a, auto& b) {
        return a.second < b.second;
    }); // the first of equals wins
    // A point just outside the box can still catch an edge: 5 above the top side with a tolerance
    // of 8 is a hit, though the box does not contain it.
    if (nearest->second <= edgeTolerance)
        return {nearest->first, true};
    return {std::nullopt, box.contains(p)};
}

Rect resize(const Rect& box, AnnotationResizeHandle handle, Point p, const Rect& image) {
    // These two handles belong to no side of a box, so they leave it unchanged.
    if (handle == Handle::startPoint || handle == Handle::endPoint)
        return box;
    // std::clamp requires that its upper bound is not below its lower one; the std::max guarantees
    // that.
    const double x = std::clamp(p.x, image.minX(), std::max(image.minX(), image.maxX()));
    const double y = std::clamp(p.y, image.minY(), std::max(image.minY(), image.maxY()));
    double left = box.minX(), top = box.minY(), right = box.maxX(), bottom = box.maxY();
    const bool dragsLeading = handle == Handle::topLeading || handle == Handle::bottomLeading ||
                              handle == Handle::leading;
    const bool dragsTrailing = handle == Handle::topTrailing || handle == Handle::bottomTrailing ||
                               handle == Handle::trailing;
    const bool dragsTop =
        handle == Handle::topLeading || handle == Handle::topTrailing || handle == Handle::top;
    const bool dragsBottom = handle == Handle::bottomLeading || handle == Handle::bottomTrailing ||
                             handle == Handle::bottom;
    // The minimum is measured from the opposite side, which stays put: in a box from x = 100 to
    // 200, dragging the leading side to 195 stops it at 180.
    if (dragsLeading)
        left = std::min(x, box.maxX() - minimumSide);
    if (dragsTrailing)
        right = std::max(box.minX() + minimumSide, x);
    if (dragsTop)
        top = std::min(y, box.maxY() - minimumSide);
    if (dragsBottom)
        bottom = std::max(box.minY() + minimumSide, y);
    return Rect::make(left, top, right - left, bottom - top);
}

Rect move(const Rect& box, Point translation, const Rect& image) {
    double x = box.minX() + translation.x;
    double y = box.minY() + translation.y;
    // The maximum edges are checked last, so they win when both cannot hold: a box 300 wide on an
    // image from 0 to 200 ends at x = -100.
    if (x < image.minX())
        x = image.minX();
    if (y < image.minY())
        y = image.minY();
    if (x + box.width() > image.maxX())
        x = image.maxX() - box.width();
    if (y + box.height() > image.maxY())
        y = image.maxY() - box.height();
    return Rect{{x, y}, box.size};
}

Rect clippedToImage(const Rect& box, const Rect& image) {
    return plane::intersection(box, image);
}

} // namespace tandle::CropBoxGeometry
