#pragma once

#include "tandle/platform/FocusTracker.h"
#include "tandle/platform/WindowSystem.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandle::test {

// The focus as a value the test sets. activate() records the request and, unless the window is
// gone or `focusFollowsAfter` holds it back for some checks, moves the focus there.
class FakeFocusTracker final : public FocusTracker {
public:
    std::optional<WindowId> focusedWindow() override { return focused; }
    bool activate(WindowId window) override {
        activated.push_back(window);
        if (window == goneWindow)
            return false;
        pendingFocus = window;
        checksUntilFocused = focusFollowsAfter;
        if (checksUntilFocused == 0)
            focused = window;
        return true;
    }
    bool isFocused(WindowId window) override {
        ++focusChecks;
        if (pendingFocus && checksUntilFocused > 0 && --checksUntilFocused == 0)
            focused = pendingFocus;
        return focused == window;
    }
    void watchActiveWindow(std::function<void()> changed) override {
        activeWindowChanged = std::move(changed);
    }
    // The user brings another window to the front, as the window manager would report it.
    void activateElsewhere(WindowId window) {
        focused = window;
        if (activeWindowChanged)
            activeWindowChanged();
    }

    std::optional<WindowId> focused;
    std::vector<WindowId> activated;
    WindowId goneWindow = 0;
    // How many isFocused() checks pass before a requested focus arrives; -1: never.
    int focusFollowsAfter = 0;
    int focusChecks = 0;
    std::function<void()> activeWindowChanged;

private:
    std::optional<WindowId> pendingFocus;
    int checksUntilFocused = 0;
};

// Screens, pointer and flip of a made-up desktop, y up; records windows put on all desktops and
// lets the test click "in another application" while a monitor is installed.
class FakeWindowSystem final : public WindowSystem {
public:
    struct Monitor final : MouseDownMonitor {
        explicit Monitor(FakeWindowSystem& owner) : owner(owner) { ++owner.monitors; }
        ~Monitor() override { --owner.monitors; }
        FakeWindowSystem& owner;
    };

    std::vector<ScreenFrames> screens() override { return screenList; }
    std::optional<ScreenFrames> mainScreen() override {
        if (screenList.empty())
            return std::nullopt;
        return screenList.front();
    }
    Point pointerLocation() override { return pointer; }
    Rect toYUp(const QRect& r) override {
        return Rect::make(r.x(), flipHeight - (r.y() + r.height()), r.width(), r.height());
    }
    QRect toWindowSystem(const Rect& r) override {
        return QRect(qRound(r.minX()), qRound(flipHeight - r.maxY()), qRound(r.width()),
                     qRound(r.height()));
    }
    void showOnAllDesktops(QWidget& window) override { onAllDesktops.push_back(&window); }
    std::unique_ptr<MouseDownMonitor>
    monitorMouseDownsElsewhere(std::function<void()> handler) override {
        clickHandler = std::move(handler);
        return std::make_unique<Monitor>(*this);
    }
    void sendNow() override {} // nothing waits here
    // A mouse-down in another application; nothing happens without a monitor.
    void clickElsewhere() {
        if (monitors > 0 && clickHandler)
            clickHandler();
    }

    // One 1440 x 900 screen with a 25-point bar at the top.
    std::vector<ScreenFrames> screenList{
        {Rect::make(0, 0, 1440, 900), Rect::make(0, 0, 1440, 875)}};
    double flipHeight = 900;
    Point pointer{700, 500};
    std::vector<QWidget*> onAllDesktops;
    std::function<void()> clickHandler;
    int monitors = 0;
};

} // namespace tandle::test
