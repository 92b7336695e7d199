#pragma once

#include "tandle/shell/DockEdge.h"

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QScreen;

namespace tandle {

class DockSnapOverlayController;
class UserDefaults;

// One drag of the side dock by its grip: the dock follows the pointer, the overlay highlights the
// edge the pointer is near, and the release stores that edge and announces it, so the dock is
// docked again (at its old edge when it was dropped away from all three). Main thread only.
class DockDrag {
public:
    DockDrag(DockSnapOverlayController& overlay, UserDefaults& defaults,
             std::function<void()> edgeDidChange);

    // Mouse-down in the grip of `window` at `pointer` (global, y down). Nothing starts without a
    // window or a screen; the answer says whether the drag runs.
    bool begin(QWidget* window, QPointF pointer);
    // A left-button drag to `pointer`.
    void move(QPointF pointer);
    // The left button is released.
    void end();

    bool isRunning() const { return running_; }
    std::optional<DockEdge> chosenEdge() const { return chosen_; }

    // Global y-down window-system coordinates into the y-up ones the edge bands are written in:
    // flipped about the bottom of the virtual desktop.
    static Point toYUp(QPointF point, const QRect& desktop);
    static Rect toYUp(const QRect& rect, const QRect& desktop);

private:
    QRect visibleFrame() const;

    DockSnapOverlayController& overlay_;
    UserDefaults& defaults_;
    std::function<void()> edgeDidChange_;
    QPointer<QWidget> window_;
    QPointer<QScreen> screen_;
    QPointF grabOffset_;
    std::optional<DockEdge> chosen_;
    bool running_ = false;
};

} // namespace tandle
