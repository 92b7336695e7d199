#pragma once

#include "core/support/Geometry.h"

#include <cmath>

// Small helpers on the plain geometry types for the annotation model. Annotation coordinates put
// the origin at the image's top-left corner with y growing downward, so a rectangle's minY is its
// top edge; the helpers themselves do not care which way y points.
namespace tandle::plane {

inline Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
inline Point operator*(Point a, double s) {
    return {a.x * s, a.y * s};
}
inline double dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}
inline double cross(Point a, Point b) {
    return a.x * b.y - a.y * b.x;
}
inline double length(Point v) {
    return std::hypot(v.x, v.y);
}
inline double distance(Point a, Point b) {
    return length(a - b);
}

// Each side moved outward by t.
inline Rect grown(const Rect& r, double t) {
    return Rect::make(r.minX() - t, r.minY() - t, r.width() + 2 * t, r.height() + 2 * t);
}

// Rectangles that only touch along an edge or at a corner do not intersect, in keeping with
// Rect::contains, where the maximum edges are outside; an empty rectangle intersects nothing.
inline bool intersects(const Rect& a, const Rect& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

// The common part of both, or an empty rectangle (zero size) when they do not overlap.
inline Rect intersection(const Rect& a, const Rect& b) {
    if (!intersects(a, b))
        return Rect{};
    const double x0 = std::fmax(a.minX(), b.minX());
    const double y0 = std::fmax(a.minY(), b.minY());
    const double x1 = std::fmin(a.maxX(), b.maxX());
    const double y1 = std::fmin(a.maxY(), b.maxY());
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

// The rectangle spanned by two corners, whichever way round they are given.
inline Rect spanning(Point a, Point b) {
    return Rect::make(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x),
                      std::fabs(b.y - a.y));
}

} // namespace tandle::plane
