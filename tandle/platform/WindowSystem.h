#pragma once

#include "core/support/Geometry.h"

#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tandle {

// A screen in y-up coordinates: its whole frame and the part that panels and docks leave free.
struct ScreenFrames {
    Rect frame;
    Rect visibleFrame;
};

// A running watch for mouse-downs; destroying it stops the watch.
class MouseDownMonitor {
public:
    virtual ~MouseDownMonitor() = default;
};

// What the panels need of the window system: the screens, the pointer, the flip between the
// y-up geometry the placements are written in and the window system's y-down pixels, keeping a
// window on every desktop, and hearing clicks that land in other applications.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual std::vector<ScreenFrames> screens() = 0;
    // The primary screen; none when there is no screen at all.
    virtual std::optional<ScreenFrames> mainScreen() = 0;
    // The mouse pointer, y up.
    virtual Point pointerLocation() = 0;

    // Window-system rectangles (top-left origin, y down) to y-up and back, flipped against the
    // height of the primary screen.
    virtual Rect toYUp(const QRect& rect) = 0;
    virtual QRect toWindowSystem(const Rect& rect) = 0;

    // Shows the top-level window on all virtual desktops; harmless to repeat.
    virtual void showOnAllDesktops(QWidget& window) = 0;
    // Calls `handler` on the main thread for each button press of the mouse outside the
    // application's own windows, until the returned monitor is destroyed. Null when clicks
    // elsewhere cannot be heard.
    virtual std::unique_ptr<MouseDownMonitor>
    monitorMouseDownsElsewhere(std::function<void()> handler) = 0;
    // Sends what the application asked of the window system so far (a window hidden, say) at
    // once, rather than when the main thread next waits: work after it then delays nothing seen.
    virtual void sendNow() = 0;
};

} // namespace tandle
