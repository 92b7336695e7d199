#pragma once

#include <functional>
#include <optional>

namespace tandle {

// The window system's keyboard focus across applications: which window has it, and handing it
// back to a window remembered earlier.
class FocusTracker {
public:
    // A window of any client, as the window system names it.
    using WindowId = unsigned long;

    virtual ~FocusTracker() = default;
    // The window of another application (or ours) that has the focus now; none when the focus is
    // on no window or on the desktop itself.
    virtual std::optional<WindowId> focusedWindow() = 0;
    // Asks for the focus to go to `window`; false when that cannot even be asked (it is gone).
    // The move may complete later: isFocused() tells when it has.
    virtual bool activate(WindowId window) = 0;
    // Whether the focus is on `window` or inside it.
    virtual bool isFocused(WindowId window) = 0;
    // Calls `changed` on the main thread each time the window system names another active
    // window, until replaced (an empty function stops it). Where that cannot be watched nothing
    // is called, and focusedWindow() is all there is.
    virtual void watchActiveWindow(std::function<void()> changed) = 0;
};

} // namespace tandle
