/*
 * Sets or clears a window's mask depending on whether a compositing manager runs. Construction, a
 * compositor change and the window's resize and show events all end in refresh(). That method
 * works from the current state alone, so these triggers may come in any order or repeat.
 */
#include "tandle/platform/RoundedWindowShape.h"

#include "tandle/platform/CompositorWatch.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

namespace tandle {

RoundedWindowShape::RoundedWindowShape(QWidget& window, Outline outline)
    : QObject(&window), window_(window), outline_(std::move(outline)) {
    window.installEventFilter(this);
    connect(&CompositorWatch::shared(), &CompositorWatch::runningChanged, this,
            [this] { refresh(); });
    refresh();
}

RoundedWindowShape::RoundedWindowShape(QWidget& window, double radius)
    : RoundedWindowShape(window,
                         [radius](const QSize& size) { return roundedRect(size, radius); }) {}

QPainterPath RoundedWindowShape::roundedRect(const QSize& size, double radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return path;
}

void RoundedWindowShape::refresh() {
    if (CompositorWatch::shared().isRunning()) {
        if (!window_.mask().isEmpty())
            window_.clearMask();
        return;
    }
    // Built from the size at this moment, so a mask goes stale on resize until refresh() runs
    // again. An empty outline leaves the previous mask in place.
    const QPainterPath outline = outline_(window_.size());
    if (outline.isEmpty())
        return;
    // Piece by piece: one polygon through an outline of several pieces would join them.
    QRegion shape;
    for (const QPolygonF& piece : outline.toSubpathPolygons())
        shape += QRegion(piece.toPolygon());
    window_.setMask(shape);
}

bool RoundedWindowShape::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        refresh();
    // The event is only observed; returning true would keep the window from handling its own
    // resize or show.
    return false;
}

} // namespace tandle
