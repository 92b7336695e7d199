#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

class QWidget;

namespace tandle {

// Lets the user move a window by its background, and resize a frameless one by its edges: a
// press that no widget takes (labels, margins, plain areas) starts the window manager's own
// move; a press within a few pixels of a resizable frameless window's edge starts its resize,
// and the pointer shows a resize cursor there.
// Owned by the window.
class WindowBackgroundDrag : public QObject {
public:
    // How close to an edge a press resizes.
    static constexpr int edgeMargin = 6;

    WindowBackgroundDrag(QWidget& window, bool resizesByEdges);

    // The edges a press at `pos` (window coordinates) grabs in a window of `size`; none inside.
    static Qt::Edges edgesAt(const QPoint& pos, const QSize& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A resize cursor over the edges, the cursor of the widget beneath elsewhere.
    void showResizeCursor(const QPoint& pos);
    void watchWindowHandle();

    QWidget& window_;
    bool resizesByEdges_;
    bool showsResizeCursor_ = false;
    QPointer<QWindow> watched_;
};

} // namespace tandle
