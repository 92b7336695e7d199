#pragma once

#include "core/support/Geometry.h"

#include <QString>

#include <array>
#include <optional>

namespace tandle {

// The screen edge the side dock sits on; stored under "sidePanelEdge" as its raw value.
enum class DockEdge { left, right, bottom };

inline constexpr std::array<DockEdge, 3> allDockEdges{DockEdge::left, DockEdge::right,
                                                      DockEdge::bottom};

QString rawValue(DockEdge edge);
// Exact match of "left", "right" or "bottom"; anything else is no edge.
std::optional<DockEdge> dockEdgeFromRawValue(const QString& raw);
QString title(DockEdge edge);
QString symbolName(DockEdge edge);

// How near an edge of the visible frame the pointer must be for that edge to take the dock.
inline constexpr double dockEdgeSnapBand = 180;

// The edge a dock dropped at `pointer` goes to, in y-up coordinates: left, then right, then
// bottom, the first whose band holds the pointer; none in the middle of the screen.
std::optional<DockEdge> dockEdgeUnderPointer(Point pointer, const Rect& visibleFrame);

} // namespace tandle
