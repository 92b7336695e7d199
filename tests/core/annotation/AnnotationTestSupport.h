/*
 * Gives the annotation tests printable points and rectangles and short ways to build elements. The
 * printers sit in tandle so that gtest finds them beside the types.
 */
#pragma once

#include "core/annotation/AnnotationElement.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tandle {

inline std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.minX() << ", " << r.minY() << ", " << r.width() << ", " << r.height()
               << ")";
}

} // namespace tandle

namespace annotation_test {

using namespace tandle;

// An element with the given geometry and plain defaults for the rest.
inline AnnotationElement element(AnnotationTool tool, Point start, Point end,
                                 std::vector<Point> points = {}, double strokeWidth = 4,
                                 std::string text = {}, bool filled = false) {
    // Filled in by position, so a new or moved field in AnnotationElement must be matched here.
    // Generating the id keeps elements apart in marquee results.
    return AnnotationElement{Uuid::generate(),  tool,      start,       end,
                             std::move(points), "#FF3B30", strokeWidth, filled,
                             std::move(text),   1};
}

// Takes a size where element() takes an end point.
inline AnnotationElement box(AnnotationTool tool, double x, double y, double w, double h,
                             bool filled = false) {
    return element(tool, {x, y}, {x + w, y + h}, {}, 4, {}, filled);
}

} // namespace annotation_test
