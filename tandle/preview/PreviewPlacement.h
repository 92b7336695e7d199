#pragma once

#include "core/support/Geometry.h"
#include "tandle/platform/WindowSystem.h"

#include <optional>
#include <vector>

namespace tandle {

// Where the preview and the text editor go. Screen points with y up (origin at the bottom left);
// origins are the windows' lower-left corners.
namespace preview_placement {

inline constexpr double anchorGap = 10;
inline constexpr double screenInset = 8;

// Right of the anchor with a 10-point gap and top edges level; left of it when the right side
// would leave the visible frame. Then kept 8 points inside the visible frame, the left and
// bottom edges winning for a window too large for it.
Point besideAnchor(const Rect& anchor, const Rect& visibleFrame, Size window);

// Centred in the visible frame.
Point centred(const Rect& visibleFrame, Size window);

// The index of the screen frame that holds the largest part of `window`; none when it overlaps
// none of them (the window is on no screen).
std::optional<std::size_t> screenOf(const std::vector<Rect>& frames, const Rect& window);

// The whole placement of a window of `size`: beside `anchor` in the visible frame of the screen
// that holds most of the anchor; without an anchor, or with one on no screen, centred in the main
// screen's visible frame; none without a main screen either (the window stays where it was).
std::optional<Point> origin(const std::optional<Rect>& anchor,
                            const std::vector<ScreenFrames>& screens,
                            const std::optional<ScreenFrames>& mainScreen, Size size);

} // namespace preview_placement

} // namespace tandle
