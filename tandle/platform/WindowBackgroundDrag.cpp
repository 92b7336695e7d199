#include "tandle/platform/WindowBackgroundDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace tandle {

WindowBackgroundDrag::WindowBackgroundDrag(QWidget& window, bool resizesByEdges)
    : QObject(&window), window_(window), resizesByEdges_(resizesByEdges) {
    // A press a child leaves unaccepted travels up to the window widget: that is background.
    window.installEventFilter(this);
    watchWindowHandle();
}

void WindowBackgroundDrag::watchWindowHandle() {
    // Edge presses and hovers are seen on the native window, before any child takes them. The
    // native window is made at the first show, and made anew when the window's flags change.
    QWindow* handle = window_.windowHandle();
    if (!resizesByEdges_ || !handle || handle == watched_)
        return;
    handle->installEventFilter(this);
    watched_ = handle;
}

Qt::Edges WindowBackgroundDrag::edgesAt(const QPoint& pos, const QSize& size) {
    Qt::Edges edges;
    if (pos.x() < edgeMargin)
        edges |= Qt::LeftEdge;
    if (pos.x() >= size.width() - edgeMargin)
        edges |= Qt::RightEdge;
    if (pos.y() < edgeMargin)
        edges |= Qt::TopEdge;
    if (pos.y() >= size.height() - edgeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

namespace {

Qt::CursorShape resizeCursor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        // Top left and bottom right lie on the falling diagonal.
        const bool falling = edges.testFlag(Qt::LeftEdge) == edges.testFlag(Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

void WindowBackgroundDrag::showResizeCursor(const QPoint& pos) {
    QWindow* handle = window_.windowHandle();
    const bool sizable = window_.minimumSize() != window_.maximumSize();
    const Qt::Edges edges = sizable ? edgesAt(pos, window_.size()) : Qt::Edges();
    if (edges) {
        handle->setCursor(resizeCursor(edges));
        showsResizeCursor_ = true;
    } else if (showsResizeCursor_) {
        // Back to the cursor of whatever lies under the pointer.
        QWidget* under = window_.childAt(pos);
        handle->setCursor((under ? under : &window_)->cursor());
        showsResizeCursor_ = false;
    }
}

bool WindowBackgroundDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
        watchWindowHandle();
    if (event->type() == QEvent::MouseMove && watched == window_.windowHandle()) {
        auto* move = static_cast<QMouseEvent*>(event);
        if (move->buttons() == Qt::NoButton)
            showResizeCursor(move->position().toPoint());
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    QWindow* handle = window_.windowHandle();
    if (!handle)
        return false;
    if (watched == handle) {
        const bool sizable = window_.minimumSize() != window_.maximumSize();
        const Qt::Edges edges = edgesAt(press->position().toPoint(), window_.size());
        if (!sizable || !edges)
            return false;
        return handle->startSystemResize(edges);
    }
    if (watched == &window_ && handle->startSystemMove()) {
        press->accept();
        return true;
    }
    return false;
}

} // namespace tandle
