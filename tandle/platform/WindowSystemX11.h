#pragma once

#include "tandle/platform/WindowSystem.h"

#include <memory>

namespace tandle {

class X11KeyDisplay;

// Screens and pointer from Qt; desktops and clicks in other clients through a private X11
// connection (EWMH properties, XInput2 raw button events on the root window).
class WindowSystemX11 final : public WindowSystem {
public:
    WindowSystemX11();
    ~WindowSystemX11() override;

    std::vector<ScreenFrames> screens() override;
    std::optional<ScreenFrames> mainScreen() override;
    Point pointerLocation() override;
    Rect toYUp(const QRect& rect) override;
    QRect toWindowSystem(const Rect& rect) override;
    void showOnAllDesktops(QWidget& window) override;
    std::unique_ptr<MouseDownMonitor>
    monitorMouseDownsElsewhere(std::function<void()> handler) override;
    void sendNow() override;

private:
    double flipHeight() const;
    bool open();

    std::unique_ptr<X11KeyDisplay> display_;
};

} // namespace tandle
