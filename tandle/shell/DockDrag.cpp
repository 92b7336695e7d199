/*
 * Runs a dock drag from press to release: begin records the window, screen and grab offset, move
 * shifts the window and picks an edge, and end stores that edge and calls back. Window positions
 * stay y-down; only the edge test uses flipped coordinates.
 */
#include "tandle/shell/DockDrag.h"

#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/shell/DockSnapOverlayController.h"

#include <QGuiApplication>
#include <QScreen>

namespace tandle {

DockDrag::DockDrag(DockSnapOverlayController& overlay, UserDefaults& defaults,
                   std::function<void()> edgeDidChange)
    : overlay_(overlay), defaults_(defaults), edgeDidChange_(std::move(edgeDidChange)) {}

// On a desktop with y 0 and height 1080, a point at y 100 becomes 980.
Point DockDrag::toYUp(QPointF point, const QRect& desktop) {
    return {point.x(), desktop.y() + desktop.height() - point.y()};
}

Rect DockDrag::toYUp(const QRect& rect, const QRect& desktop) {
    // Computed by hand because QRect::bottom() is one less than y plus height.
    const double bottom = rect.y() + rect.height();
    return Rect::make(rect.x(), desktop.y() + desktop.height() - bottom, rect.width(),
                      rect.height());
}

bool DockDrag::begin(QWidget* window, QPointF pointer) {
    if (!window)
        return false;
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (!screen)
        return false;
    window_ = window;
    screen_ = screen;
    // Measured from the frame's corner, which QWidget::move positions, so the window does not jump
    // under the pointer.
    grabOffset_ = pointer - QPointF(window->frameGeometry().topLeft());
    chosen_.reset();
    running_ = true;
    overlay_.show(screen, std::nullopt);
    return true;
}

QRect DockDrag::visibleFrame() const {
    QScreen* screen = window_ && window_->screen() ? window_->screen() : screen_.data();
    return screen ? screen->availableGeometry() : QRect();
}

void DockDrag::move(QPointF pointer) {
    if (!running_ || !window_)
        return;
    window_->move((pointer - grabOffset_).toPoint());
    QScreen* screen = window_->screen() ? window_->screen() : screen_.data();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    const auto edge = dockEdgeUnderPointer(toYUp(pointer, desktop), toYUp(visibleFrame(), desktop));
    // The overlay hears only of changes; leaving every edge band gives an empty edge, which is
    // passed on too.
    if (edge == chosen_)
        return;
    chosen_ = edge;
    overlay_.setActiveEdge(edge);
}

// The edge is stored before the callback, which can then read it. Without a chosen edge the old
// setting stays, yet the callback still runs. A release with no drag running does nothing.
void DockDrag::end() {
    if (!running_)
        return;
    running_ = false;
    overlay_.fadeOut();
    if (chosen_)
        defaults_.set(QString::fromLatin1(defaults::sidePanelEdge), rawValue(*chosen_));
    chosen_.reset();
    if (edgeDidChange_)
        edgeDidChange_();
}

} // namespace tandle
