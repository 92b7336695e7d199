/*
 * Derives a mark's bounding box and makes shifted copies of marks. Callouts are sized by their
 * text and step badges by a fixed diameter; the other tools are bounded by their points or,
 * without any, by the start and end points. Stroke width plays no part in the bounds.
 */
#include "core/annotation/AnnotationElement.h"

#include "core/support/Unicode.h"

#include <algorithm>
#include <cmath>

namespace tandle {

namespace {

constexpr double minimumSpan = 10;
constexpr double badgeDiameter = 28;
constexpr double calloutHeight = 24;

// Raised to the minimum when at or below it; the box grows from its smaller corner.
double atLeastMinimum(double span) {
    return span <= minimumSpan ? minimumSpan : span;
}

Rect calloutBounds(const AnnotationElement& e) {
    const double characters = static_cast<double>(unicode::graphemeCount(e.text));
    // Ten characters need 10 * 8.5 + 12 = 97; fewer than four count as four, giving 46. The
    // dragged width is used only when it is larger.
    const double minimumWidth = std::max(characters, 4.0) * 8.5 + 12;
    const double x = std::min(e.startPoint.x, e.endPoint.x);
    const double y = std::min(e.startPoint.y, e.endPoint.y);
    const double w = std::max(std::fabs(e.endPoint.x - e.startPoint.x), minimumWidth);
    const double h = std::max(std::fabs(e.endPoint.y - e.startPoint.y), calloutHeight);
    return Rect::make(x, y, w, h);
}

} // namespace

Rect AnnotationElement::boundingRect() const {
    if (tool == AnnotationTool::text)
        return calloutBounds(*this);
    // A badge is centred on its start point, and its end point is ignored.
    if (tool == AnnotationTool::stepBadge)
        return Rect::make(startPoint.x - badgeDiameter / 2, startPoint.y - badgeDiameter / 2,
                          badgeDiameter, badgeDiameter);
    double x0, y0, x1, y1;
    // Points take precedence over the start and end points. A stroke from (5, 5) to (8, 40) spans
    // 3 by 35 and gets a box 10 by 35 at (5, 5).
    if (!points.empty()) {
        x0 = x1 = points.front().x;
        y0 = y1 = points.front().y;
        for (const auto& p : points) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    } else {
        x0 = std::min(startPoint.x, endPoint.x);
        x1 = std::max(startPoint.x, endPoint.x);
        y0 = std::min(startPoint.y, endPoint.y);
        y1 = std::max(startPoint.y, endPoint.y);
    }
    return Rect::make(x0, y0, atLeastMinimum(x1 - x0), atLeastMinimum(y1 - y0));
}

AnnotationElement AnnotationElement::offsetBy(double dx, double dy) const {
    // Starting from a full copy keeps the id and style, which lets updateElement find the stored
    // mark.
    AnnotationElement moved = *this;
    moved.startPoint = {startPoint.x + dx, startPoint.y + dy};
    moved.endPoint = {endPoint.x + dx, endPoint.y + dy};
    for (auto& p : moved.points)
        p = {p.x + dx, p.y + dy};
    return moved;
}

} // namespace tandle
