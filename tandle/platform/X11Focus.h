#pragma once

#include "tandle/platform/FocusTracker.h"

#include <memory>

namespace tandle {

class X11KeyDisplay;

// Focus on X11 through a private connection. Under a window manager that follows EWMH the
// focused window is its _NET_ACTIVE_WINDOW and the focus is given back by asking the manager;
// without one, the focus is read and set directly (otherwise it would fall to the root window
// when our panel goes away, and a paste after it would be lost).
class X11Focus final : public FocusTracker {
public:
    X11Focus();
    ~X11Focus() override;

    std::optional<WindowId> focusedWindow() override;
    bool activate(WindowId window) override;
    bool isFocused(WindowId window) override;
    // Follows _NET_ACTIVE_WINDOW on the root window: only a window manager keeps it.
    void watchActiveWindow(std::function<void()> changed) override;

    // Whether an EWMH window manager that manages the active window is running now.
    bool hasEwmhManager();

private:
    bool open();
    std::optional<WindowId> inputFocus();
    std::optional<WindowId> activeWindowProperty();
    bool isInside(WindowId inner, WindowId outer);

    std::unique_ptr<X11KeyDisplay> display_;
    std::function<void()> activeWindowChanged_;
    bool watchingRoot_ = false;
};

} // namespace tandle
