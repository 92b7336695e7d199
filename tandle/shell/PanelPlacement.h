#pragma once

#include "core/support/Geometry.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tandle {

// Where the presentation panels go. Everything is in screen points with y up (origin at the
// bottom left); origins are the panels' lower-left corners.
namespace panel_placement {

inline constexpr double screenInset = 8;
inline constexpr double belowStatusItemGap = 4;
inline constexpr double spotlightHeightFactor = 0.62;
inline constexpr double sidePanelWidth = 340;
inline constexpr double bottomDockMaxWidth = 860;
inline constexpr double bottomDockHeight = 230;

// Under the status-item button `button`: left-aligned with it, kept 8 inside the screen's sides,
// 4 below the button.
Point underStatusItem(const Rect& button, const Rect& visibleFrame, Size panel);

// Centred across and a little above the middle of the visible frame.
Point centred(const Rect& visibleFrame, Size panel);

// The frame of the side dock on `edge` ("left", "bottom"; anything else is the right edge). A dock
// whose content needs more than that height (`neededHeight`) grows upwards from the same foot, and
// is kept inside the visible frame.
Rect docked(const Rect& visibleFrame, std::string_view edge, double neededHeight = 0);

// The origin that keeps `frame` inside `visibleFrame` (the left and bottom edges win when it
// does not fit); none when it already is inside.
std::optional<Point> clamped(const Rect& frame, const Rect& visibleFrame);

// The index of the first screen frame that contains `point`; none when none does.
std::optional<std::size_t> screenContaining(const std::vector<Rect>& frames, Point point);

// The index of the screen frame that holds the largest part of `rect`; none when it overlaps
// none of them.
std::optional<std::size_t> screenMostOverlapping(const std::vector<Rect>& frames, const Rect& rect);

} // namespace panel_placement

} // namespace tandle
