#pragma once

#include <QObject>
#include <QPainterPath>
#include <QSize>

#include <functional>

class QWidget;

namespace tandle {

// Keeps a rounded top-level window's corners clear on a desktop without a compositing manager:
// the window gets the shape of its outline while none runs, and loses it when one starts (the
// compositor then blends the antialiased edge). Follows the window's size. Owned by the window.
class RoundedWindowShape : public QObject {
public:
    using Outline = std::function<QPainterPath(const QSize& size)>;

    RoundedWindowShape(QWidget& window, Outline outline);
    // A rectangle with corners of `radius` filling the window.
    RoundedWindowShape(QWidget& window, double radius);

    static QPainterPath roundedRect(const QSize& size, double radius);
    // Shapes the window again, after its outline changed without a resize.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    Outline outline_;
};

} // namespace tandle
