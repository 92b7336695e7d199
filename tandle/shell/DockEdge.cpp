/*
 * Maps each dock edge to its stored word, its title and its icon name, and picks the edge that a
 * drop point belongs to.
 */
#include "tandle/shell/DockEdge.h"

namespace tandle {

QString rawValue(DockEdge edge) {
    switch (edge) {
    case DockEdge::left:
        return QStringLiteral("left");
    case DockEdge::right:
        return QStringLiteral("right");
    case DockEdge::bottom:
        return QStringLiteral("bottom");
    }
    return {};
}

// Searches through rawValue instead of a second table, so the two directions cannot drift apart.
std::optional<DockEdge> dockEdgeFromRawValue(const QString& raw) {
    for (DockEdge edge : allDockEdges) {
        if (rawValue(edge) == raw)
            return edge;
    }
    return std::nullopt;
}

QString title(DockEdge edge) {
    switch (edge) {
    case DockEdge::left:
        return QStringLiteral("Left Edge");
    case DockEdge::right:
        return QStringLiteral("Right Edge");
    case DockEdge::bottom:
        return QStringLiteral("Bottom Dock");
    }
    return {};
}

QString symbolName(DockEdge edge) {
    switch (edge) {
    case DockEdge::left:
        return QStringLiteral("sidebar.left");
    case DockEdge::right:
        return QStringLiteral("sidebar.right");
    case DockEdge::bottom:
        return QStringLiteral("rectangle.bottomhalf.filled");
    }
    return {};
}

// The comparisons are strict and open outwards: in a frame from x 0 to 1920, 179 is left and 180
// is not, while a pointer left of the frame still counts as left. A corner point such as (100, 50)
// is left, as the sides are asked first.
std::optional<DockEdge> dockEdgeUnderPointer(Point pointer, const Rect& visibleFrame) {
    if (pointer.x < visibleFrame.minX() + dockEdgeSnapBand)
        return DockEdge::left;
    if (pointer.x > visibleFrame.maxX() - dockEdgeSnapBand)
        return DockEdge::right;
    if (pointer.y < visibleFrame.minY() + dockEdgeSnapBand)
        return DockEdge::bottom;
    return std::nullopt;
}

} // namespace tandle
