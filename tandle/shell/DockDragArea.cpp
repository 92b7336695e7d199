#include "tandle/shell/DockDragArea.h"

#include "tandle/shell/DockDrag.h"

#include <QMouseEvent>

namespace tandle {

DockDragArea::DockDragArea(DockDrag& drag, QWidget* parent) : QWidget(parent), drag_(drag) {
    setCursor(Qt::OpenHandCursor);
}

void DockDragArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The press grabs the mouse for this widget, so every move and the release come here.
    drag_.begin(window(), event->globalPosition());
    event->accept();
}

void DockDragArea::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        drag_.move(event->globalPosition());
}

void DockDragArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        drag_.end();
}

} // namespace tandle
