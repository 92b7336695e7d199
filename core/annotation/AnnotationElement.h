#pragma once

#include "core/annotation/AnnotationTool.h"
#include "core/support/Geometry.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tandle {

// One mark drawn over the image, in canvas points (origin at the image's top-left corner, y
// growing downward). A value compared field by field; `id` is its identity and never changes
// when the element is edited, moved or resized.
struct AnnotationElement {
    Uuid id;
    AnnotationTool tool = AnnotationTool::arrow;
    // Where the drag that made it began: a box corner, an arrow's tail, the anchor of a badge
    // or callout.
    Point startPoint;
    // Where that drag ended: the opposite box corner or the arrow's head.
    Point endPoint;
    // A pen or highlighter path in drawing order; empty for every other kind.
    std::vector<Point> points;
    std::string colorHex;
    double strokeWidth = 0;
    bool filled = false;
    // A text callout's text; empty for every other kind.
    std::string text;
    std::int64_t stepNumber = 0;

    // What selection outlines, handles, hit tests, marquees and redaction use. Every side is at
    // least 10 points (callouts: at least their text's width and 24 high; badges: 28 x 28).
    Rect boundingRect() const;
    // A copy moved by (dx, dy): start, end and every point; everything else, id included, kept.
    AnnotationElement offsetBy(double dx, double dy) const;

    friend bool operator==(const AnnotationElement&, const AnnotationElement&) = default;
};

} // namespace tandle
