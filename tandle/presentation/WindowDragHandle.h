#pragma once

#include <QPoint>
#include <QWidget>

namespace tandle {

// A strip that moves its window when dragged, with the open-hand cursor. It moves the window
// itself, so the window keeps the keyboard throughout.
class WindowDragHandle : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragHandle(QWidget* parent = nullptr);

    bool isDragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
    QPoint grabOffset_;
};

} // namespace tandle
