#include "tandle/presentation/WindowDragHandle.h"

#include <QMouseEvent>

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
    // The strip moves its window itself rather than asking the window manager to: a manager's
    // move takes the keyboard for its own keys while it runs, and a panel that loses the
    // keyboard hides. The press grabs the mouse for this strip, so every move and the release
    // come here, wherever the pointer goes.
    event->accept();
    dragging_ = true;
    grabOffset_ = event->globalPosition().toPoint() - window()->pos();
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
