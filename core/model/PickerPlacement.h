#pragma once

#include "core/support/Geometry.h"

namespace tandle {

// Places a panel next to the mouse pointer without leaving the screen.
struct PickerPlacement {
    // All in screen coordinates with y up; returns the panel's lower-left corner. The panel hangs
    // below and right of the pointer, flips left or up at the frame's edges, and is clamped into
    // `visibleFrame` (the left and bottom edges win when it does not fit).
    static Point origin(Point mouse, Size panelSize, const Rect& visibleFrame);
};

} // namespace tandle
