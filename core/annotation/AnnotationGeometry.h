#pragma once

#include "core/annotation/AnnotationElement.h"
#include "core/annotation/AnnotationResizeHandle.h"
#include "core/support/Geometry.h"
#include "core/support/Uuid.h"

#include <optional>
#include <set>
#include <vector>

// Pure geometry of annotation elements in canvas points (y grows downward): handles, hits,
// resizing and marquee selection. Tolerances that depend on the screen are the caller's; the
// constants that belong to the shapes are fixed here.
namespace tandle::AnnotationGeometry {

// Edge handles are looked for on the bounds grown by this much...
inline constexpr double edgeHandleInset = 4;
// ...and caught within this distance of those grown edges, whatever radius the caller passes.
inline constexpr double edgeHandleBand = 8;
// Lines and strokes are never harder to hit than this.
inline constexpr double minimumLineHitDistance = 8;

struct HandlePoint {
    AnnotationResizeHandle handle;
    Point point;
    friend bool operator==(const HandlePoint&, const HandlePoint&) = default;
};

// Boxes and redactions: the four corners; arrows: start then end; every other kind: none.
std::vector<HandlePoint> handlePoints(const AnnotationElement& element);

// The first handle point within `radius` of p; else, for boxes, redactions, badges and callouts,
// the nearest edge of the bounds grown by 4 when it lies within 8 (ties: top, bottom, leading,
// trailing).
std::optional<AnnotationResizeHandle> handle(Point p, const AnnotationElement& element,
                                             double radius);

// Whether p lands on the element: the path for arrows and strokes, the grown bounds otherwise.
bool hitTest(const AnnotationElement& element, Point p, double tolerance);
// Near the outline only, for hollow rectangles and ovals; as hitTest for every other kind.
bool hitTestOutline(const AnnotationElement& element, Point p, double tolerance);

// The element with one handle dragged to p; boxes flip rather than take a negative size. Kinds
// without handles, and handles the kind does not have, leave the element unchanged.
AnnotationElement resize(const AnnotationElement& element, AnnotationResizeHandle handle, Point p);

// The ids of the elements a marquee catches; none when it has no area.
std::set<Uuid> elementIds(const Rect& marquee, const std::vector<AnnotationElement>& elements);
bool elementIntersects(const AnnotationElement& element, const Rect& marquee);

double distance(Point p, Point segmentStart, Point segmentEnd);
// Touching counts: an endpoint on the other segment is an intersection.
bool segmentsIntersect(Point a, Point b, Point c, Point d);
// Whether the segment crosses one of the rectangle's four edges.
bool segmentCrossesBorder(Point a, Point b, const Rect& rect);

} // namespace tandle::AnnotationGeometry
