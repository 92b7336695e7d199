#include "tandle/presentation/WindowDragHandle.h"

#include <QMouseEvent>
#include <QWindow>

namespace tandle {

WindowDragHandle::WindowDragHandle(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::OpenHandCursor);
}

void WindowDragHandle::mousePressEvent(QMouseEvent* event) {
    // A strip that is its own window has no window to move.
    if (event->button() != Qt::LeftButton || !parentWidget()) {
        event->ignore();
        return;
    }
    event->accept();
    QWidget* host = window();
    if (host->windowHandle() && host->windowHandle()->startSystemMove())
        return;
    dragging_ = true;
    grabOffset_ = event->globalPosition().toPoint() - host->pos();
}

void WindowDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    window()->move(event->globalPosition().toPoint() - grabOffset_);
}

void WindowDragHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    window()->move(event->globalPosition().toPoint() - grabOffset_);
}

} // namespace tandle
