#include "tandle/presentation/SidewaysScroll.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace tandle {

SidewaysScroll::SidewaysScroll(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    setWidget(content);
    // setWidget turns the content's background filling on; the row lies on its panel.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    content->installEventFilter(this);
    followContent();
}

QSize SidewaysScroll::sizeHint() const {
    const QWidget* content = widget();
    return content ? content->sizeHint().expandedTo(content->minimumSizeHint()) : QSize();
}

QSize SidewaysScroll::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

bool SidewaysScroll::eventFilter(QObject* watched, QEvent* event) {
    // Chips come and go: the row keeps the content's height.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        followContent();
    return QScrollArea::eventFilter(watched, event);
}

void SidewaysScroll::followContent() {
    const int height = sizeHint().height();
    // A content without its layout yet has no height to follow.
    if (height < 0)
        return;
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
    updateGeometry();
}

// A plain mouse wheel only turns vertically: here it moves the row sideways.
void SidewaysScroll::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    if (!sideways && !wheelTurnsSideways_) {
        event->ignore();
        return;
    }
    const int turn = sideways ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - turn * bar->singleStep() / 40);
    event->setAccepted(bar->value() != before);
}

} // namespace tandle
