#pragma once

#include <QWidget>

namespace tandle {

class DockDrag;

// The side dock's grip: an invisible strip with the open-hand cursor that drags the dock's window
// to another screen edge. The dock draws its visible grip over it.
class DockDragArea : public QWidget {
public:
    explicit DockDragArea(DockDrag& drag, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DockDrag& drag_;
};

} // namespace tandle
