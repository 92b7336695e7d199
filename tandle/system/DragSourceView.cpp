#include "tandle/system/DragSourceView.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPixmap>

#include <cmath>

namespace tandle {

DragSourceView::DragSourceView(QWidget* parent) : QWidget(parent) {}

void DragSourceView::mousePressEvent(QMouseEvent* event) {
    // The press is ours: the row below must not start its own drag or move the window.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    pressInWindow_ = event->scenePosition();
    pressInView_ = event->position();
}

void DragSourceView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!pressInWindow_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF delta = event->scenePosition() - *pressInWindow_;
    if (std::hypot(delta.x(), delta.y()) <= dragThreshold)
        return;
    // The press is spent either way: a refused drag is not a click later.
    pressInWindow_.reset();
    beginDrag(pressInView_);
}

void DragSourceView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !pressInWindow_)
        return;
    pressInWindow_.reset();
    if (onClick)
        onClick(event->modifiers());
}

void DragSourceView::beginDrag(QPointF pressInView) {
    auto payload = makeDrag();
    if (!payload)
        return;
    // The callbacks of this drag outlive the view if the list drops the row in mid-drag.
    const auto began = onDragBegan;
    const auto ended = onEnded;
    const auto droppedInApp = onDroppedInApp;
    const auto performer = performer_;
    if (began)
        began();
    const QPoint hotSpot = pressInView.toPoint();
    const DragOutcome outcome = performer(this, std::move(*payload), hotSpot);
    const bool accepted = outcome.action != Qt::IgnoreAction;
    if (accepted && outcome.landedInApp && droppedInApp)
        droppedInApp();
    if (ended)
        ended(accepted);
}

DragOutcome DragSourceView::performPlatformDrag(QWidget* source, DragPayload payload,
                                                QPoint hotSpot) {
    // Owned by the application, not the view, so removing the row mid-drag frees nothing in use.
    auto* drag = new QDrag(qApp);
    drag->setMimeData(payload.mimeData.release());
    if (!payload.image.isNull() && payload.frame.isValid()) {
        const qreal ratio = source ? source->devicePixelRatioF() : 1.0;
        QPixmap pixmap = QPixmap::fromImage(payload.image.scaled(
            payload.frame * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        drag->setPixmap(pixmap);
        drag->setHotSpot(hotSpot);
    }
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    // Qt names the target only when the drop landed on a widget of this process.
    const bool landedInApp = drag->target() != nullptr;
    drag->deleteLater();
    return {action, landedInApp};
}

} // namespace tandle
