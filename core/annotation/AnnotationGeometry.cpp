/*
 * Answers where an element can be grabbed, whether a point or marquee touches it, and what it
 * becomes when a handle is dragged. The tool decides the method: arrows and strokes are measured
 * along their segments, while the other kinds mostly go by their bounding rectangle. All of it
 * rests on two primitives near the end, the distance from a point to a segment and the crossing
 * test for two segments. Nothing is kept between calls, and resizing returns a changed copy.
 */
#include "core/annotation/AnnotationGeometry.h"

#include "core/annotation/PlaneMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tandle::AnnotationGeometry {

using namespace plane;
using Handle = AnnotationResizeHandle;

namespace {

bool isBox(AnnotationTool tool) {
    return tool == AnnotationTool::rectangle || tool == AnnotationTool::oval || isRedaction(tool);
}

// Wider than the kinds that can be resized: a badge or callout reports an edge here, yet resize
// returns it unchanged.
bool hasEdgeHandles(AnnotationTool tool) {
    return isBox(tool) || tool == AnnotationTool::stepBadge || tool == AnnotationTool::text;
}

bool isStroke(AnnotationTool tool) {
    return tool == AnnotationTool::pen || tool == AnnotationTool::highlighter;
}

// Distances to the top, bottom, leading and trailing edges, in the order ties are settled.
std::array<double, 4> edgeDistances(Point p, const Rect& r) {
    // Each edge is measured as a segment, not as an endless line, so a point far out in line with
    // the top edge is not close to it.
    const Point tl{r.minX(), r.minY()}, tr{r.maxX(), r.minY()};
    const Point bl{r.minX(), r.maxY()}, br{r.maxX(), r.maxY()};
    return {distance(p, tl, tr), distance(p, bl, br), distance(p, tl, bl), distance(p, tr, br)};
}

// A path of fewer than two points has no segment and never matches; callers deal with that case
// themselves.
bool anySegmentWithin(const std::vector<Point>& path, Point p, double threshold) {
    for (std::size_t i = 1; i < path.size(); ++i)
        if (distance(p, path[i - 1], path[i]) <= threshold)
            return true;
    return false;
}

// This is only a box test. It shows that p lies on the segment once p is known to lie on the line
// through a and b.
bool insideSpan(Point p, Point a, Point b) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Zero is on neither side, so a point exactly on the other line is left to the touching test in
// segmentsIntersect.
bool oppositeSigns(double u, double v) {
    return (u > 0 && v < 0) || (u < 0 && v > 0);
}

// Sorts the coordinates so that start becomes the top-left and end the bottom-right corner,
// whichever way the drag went. This is what makes a box flip when a handle is pulled past the
// opposite side.
AnnotationElement withCorners(const AnnotationElement& element, Point a, Point b) {
    AnnotationElement resized = element;
    resized.startPoint = {std::min(a.x, b.x), std::min(a.y, b.y)};
    resized.endPoint = {std::max(a.x, b.x), std::max(a.y, b.y)};
    return resized;
}

AnnotationElement resizeBox(const AnnotationElement& e, Handle handle, Point p) {
    // The side that stays put comes from the bounds, not from the stored points. For a box from
    // (10, 10) to (50, 40), dragging the bottom trailing corner to (0, 20) keeps (10, 10) and
    // gives (0, 10) to (10, 20).
    const Rect r = e.boundingRect();
    switch (handle) {
    case Handle::topLeading:
        return withCorners(e, p, {r.maxX(), r.maxY()});
    case Handle::topTrailing:
        return withCorners(e, p, {r.minX(), r.maxY()});
    case Handle::bottomLeading:
        return withCorners(e, p, {r.maxX(), r.minY()});
    case Handle::bottomTrailing:
        return withCorners(e, p, {r.minX(), r.minY()});
    case Handle::top:
        // An edge handle moves one coordinate only; the pointer's other coordinate is ignored.
        return withCorners(e, {r.minX(), p.y}, {r.maxX(), r.maxY()});
    case Handle::bottom:
        return withCorners(e, {r.minX(), r.minY()}, {r.maxX(), p.y});
    case Handle::leading:
        return withCorners(e, {p.x, r.minY()}, {r.maxX(), r.maxY()});
    case Handle::trailing:
        return withCorners(e, {r.minX(), r.minY()}, {p.x, r.maxY()});
    case Handle::startPoint:
    case Handle::endPoint:
        break;
    }
    return e;
}

} // namespace

std::vector<HandlePoint> handlePoints(const AnnotationElement& element) {
    if (element.tool == AnnotationTool::arrow)
        return {{Handle::startPoint, element.startPoint}, {Handle::endPoint, element.endPoint}};
    if (!isBox(element.tool))
        return {};
    const Rect r = element.boundingRect();
    return {{Handle::topLeading, {r.minX(), r.minY()}},
            {Handle::topTrailing, {r.maxX(), r.minY()}},
            {Handle::bottomLeading, {r.minX(), r.maxY()}},
            {Handle::bottomTrailing, {r.maxX(), r.maxY()}}};
}

std::optional<AnnotationResizeHandle> handle(Point p, const AnnotationElement& element,
                                             double radius) {
    // Handle points come before edges, so near a corner the corner wins. When two points are both
    // in reach, the earlier in the list is taken, not the nearer.
    for (const auto& hp : handlePoints(element))
        if (plane::distance(p, hp.point) <= radius)
            return hp.handle;
    if (!hasEdgeHandles(element.tool))
        return std::nullopt;
    // For a box from (0, 0) to (100, 50) the grown top edge lies at y = -4. Points (50, 4) and
    // (50, -12) are both 8 away and give the top edge; (50, 5) gives none.
    const auto d = edgeDistances(p, grown(element.boundingRect(), edgeHandleInset));
    const auto nearest = std::min_element(d.begin(), d.end()); // the first of equals wins
    if (*nearest > edgeHandleBand)
        return std::nullopt;
    // Must stay in the order edgeDistances returns its values, because the index of the smallest
    // one picks the handle.
    constexpr std::array<Handle, 4> edges{Handle::top, Handle::bottom, Handle::leading,
                                          Handle::trailing};
    return edges[static_cast<std::size_t>(nearest - d.begin())];
}

bool hitTest(const AnnotationElement& element, Point p, double tolerance) {
    const double halfStroke = element.strokeWidth / 2;
    // With a tolerance of 4, a stroke 4 wide gives 6 and is raised to 8, while a stroke 12 wide
    // gives 10.
    if (element.tool == AnnotationTool::arrow)
        return distance(p, element.startPoint, element.endPoint) <=
               std::max(minimumLineHitDistance, tolerance + halfStroke);
    const Rect bounds = element.boundingRect();
    if (isStroke(element.tool)) {
        // Rejects distant points before walking the path. It also bounds the result: however large
        // the threshold, a hit lies within the bounds grown by 8.
        if (!grown(bounds, minimumLineHitDistance).contains(p))
            return false;
        // A single dot has no segment to measure, so its bounds stand in for the path.
        if (element.points.size() < 2)
            return grown(bounds, tolerance).contains(p);
        double threshold = tolerance + halfStroke;
        if (threshold <= minimumLineHitDistance)
            threshold = minimumLineHitDistance;
        return anySegmentWithin(element.points, p, threshold);
    }
    return grown(bounds, tolerance).contains(p);
}

bool hitTestOutline(const AnnotationElement& element, Point p, double tolerance) {
    const Rect bounds = element.boundingRect();
    if (element.tool == AnnotationTool::rectangle) {
        const auto d = edgeDistances(p, bounds);
        return *std::min_element(d.begin(), d.end()) <= tolerance;
    }
    if (element.tool == AnnotationTool::oval) {
        const double a = bounds.width() / 2, b = bounds.height() / 2;
        // Written as negations so that NaN is refused as well as zero; both would spoil the
        // divisions below.
        if (!(a > 0) || !(b > 0))
            return false;
        const Point centre{bounds.midX(), bounds.midY()};
        const Point d = p - centre;
        // k is 1 on the oval, below 1 inside and above 1 outside. Dividing the offset by k slides
        // the point along its ray from the centre onto the outline. With half-axes 50 and 20, an
        // offset of (30, 0) has k = 0.6 and lands on (50, 0), 20 away.
        const double k = std::sqrt((d.x / a) * (d.x / a) + (d.y / b) * (d.y / b));
        // The centre has no direction to follow, and the outline is closest to it along the
        // shorter half-axis.
        if (k == 0)
            return std::min(a, b) <= tolerance;
        const Point nearest = centre + d * (1 / k);
        return plane::distance(p, nearest) <= tolerance;
    }
    return hitTest(element, p, tolerance);
}

AnnotationElement resize(const AnnotationElement& element, AnnotationResizeHandle h, Point p) {
    if (isBox(element.tool))
        return resizeBox(element, h, p);
    if (element.tool == AnnotationTool::arrow) {
        AnnotationElement resized = element;
        if (h == Handle::startPoint)
            resized.startPoint = p;
        else if (h == Handle::endPoint)
            resized.endPoint = p;
        return resized;
    }
    return element;
}

std::set<Uuid> elementIds(const Rect& marquee, const std::vector<AnnotationElement>& elements) {
    // The set is ordered by id, so the drawing order of the elements is lost.
    std::set<Uuid> ids;
    if (!(marquee.width() > 0) || !(marquee.height() > 0))
        return ids;
    for (const auto& element : elements)
        if (elementIntersects(element, marquee))
            ids.insert(element.id);
    return ids;
}

bool elementIntersects(const AnnotationElement& element, const Rect& marquee) {
    // An arrow can pass right through the marquee with both ends outside, which only the border
    // test notices.
    if (element.tool == AnnotationTool::arrow)
        return marquee.contains(element.startPoint) || marquee.contains(element.endPoint) ||
               segmentCrossesBorder(element.startPoint, element.endPoint, marquee);
    if (isStroke(element.tool)) {
        // A cheap way out before the path is walked. Points are then tried before segments, which
        // also catches a dot or a path lying wholly inside the marquee.
        if (!intersects(element.boundingRect(), marquee))
            return false;
        for (const auto& p : element.points)
            if (marquee.contains(p))
                return true;
        for (std::size_t i = 1; i < element.points.size(); ++i)
            if (segmentCrossesBorder(element.points[i - 1], element.points[i], marquee))
                return true;
        return false;
    }
    // Overlapping bounds are enough here, so a marquee drawn inside a hollow rectangle still
    // catches it.
    return intersects(element.boundingRect(), marquee);
}

double distance(Point p, Point a, Point b) {
    const Point d = b - a;
    const double l = dot(d, d);
    // Without this a segment of no length would divide zero by zero.
    if (l == 0)
        return length(p - a);
    // t is the place of the nearest point along the segment, held to its ends. From (0, 0) to (10,
    // 0), the point (5, 3) has t = 0.5 and distance 3; (13, 4) has t = 1.3, held to 1, and
    // distance 5.
    const double t = std::clamp(dot(p - a, d) / l, 0.0, 1.0);
    return length(p - (a + d * t));
}

bool segmentsIntersect(Point a, Point b, Point c, Point d) {
    // The signs tell on which side of one segment's line the ends of the other lie. Both pairs
    // must be split for a true crossing.
    const double d1 = cross(b - a, c - a);
    const double d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c);
    const double d4 = cross(d - c, b - c);
    if (oppositeSigns(d1, d2) && oppositeSigns(d3, d4))
        return true;
    // A zero means that an end lies on the other line, and insideSpan then confirms it is within
    // the segment. (2, 0) to (2, 3) touches (0, 0) to (4, 0) this way, and overlapping collinear
    // segments are found too.
    return (d1 == 0 && insideSpan(c, a, b)) || (d2 == 0 && insideSpan(d, a, b)) ||
           (d3 == 0 && insideSpan(a, c, d)) || (d4 == 0 && insideSpan(b, c, d));
}

// A segment wholly inside the rectangle gives false, so callers test its points as well.
bool segmentCrossesBorder(Point a, Point b, const Rect& r) {
    const Point tl{r.minX(), r.minY()}, tr{r.maxX(), r.minY()};
    const Point br{r.maxX(), r.maxY()}, bl{r.minX(), r.maxY()};
    return segmentsIntersect(a, b, tl, tr) || segmentsIntersect(a, b, tr, br) ||
           segmentsIntersect(a, b, br, bl) || segmentsIntersect(a, b, bl, tl);
}

} // namespace tandle::AnnotationGeometry
