#include "tandle/presentation/SidewaysScroll.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace tandle {

SidewaysScroll::SidewaysScroll(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // Only the pointer scrolls it: a click on a chip leaves the keyboard where it was.
    setFocusPolicy(Qt::NoFocus);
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
    // The range changes when the row or its content is resized: the fades follow.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateFade(); });
    followContent();
}

QSize SidewaysScroll::sizeHint() const {
    const QWidget* content = widget();
    return content ? content->sizeHint().expandedTo(content->minimumSizeHint()) : QSize();
}

QSize SidewaysScroll::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

bool SidewaysScroll::hasMoreBefore() const {
    const QScrollBar* bar = horizontalScrollBar();
    return bar->value() > bar->minimum();
}

bool SidewaysScroll::hasMoreAfter() const {
    const QScrollBar* bar = horizontalScrollBar();
    return bar->value() < bar->maximum();
}

void SidewaysScroll::keepInView(QWidget* child) {
    kept_ = child;
    revealSoon();
}

bool SidewaysScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget()) {
        // Chips come and go: the row keeps the content's height, and the kept chip its place
        // in view once they are laid out.
        if (event->type() == QEvent::LayoutRequest)
            followContent();
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            revealSoon();
    }
    return QScrollArea::eventFilter(watched, event);
}

void SidewaysScroll::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    revealSoon();
    updateFade();
}

void SidewaysScroll::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    updateFade();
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

// After the events already queued, the layout passes among them: a new chip has its place then.
void SidewaysScroll::revealSoon() {
    if (!kept_ || revealPending_)
        return;
    revealPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { reveal(); }, Qt::QueuedConnection);
}

void SidewaysScroll::reveal() {
    revealPending_ = false;
    QWidget* child = kept_.data();
    if (!child || !widget() || !child->isVisibleTo(widget()))
        return;
    // The margin keeps the edge's fade off the chip.
    ensureWidgetVisible(child, fadeWidth, 0);
}

void SidewaysScroll::updateFade() {
    const bool before = hasMoreBefore();
    const bool after = hasMoreAfter();
    if (!before && !after) {
        if (fade_)
            fade_->setEnabled(false);
        return;
    }
    if (!fade_) {
        fade_ = new QGraphicsOpacityEffect(viewport());
        fade_->setOpacity(1.0); // the mask alone fades; Qt's default dims the whole row
        viewport()->setGraphicsEffect(fade_);
    }
    const qreal width = std::max(1, viewport()->width());
    const qreal edge = std::min(0.4, fadeWidth / width);
    QLinearGradient mask(0, 0, width, 0);
    mask.setColorAt(0, before ? Qt::transparent : Qt::black);
    mask.setColorAt(edge, Qt::black);
    mask.setColorAt(1 - edge, Qt::black);
    mask.setColorAt(1, after ? Qt::transparent : Qt::black);
    fade_->setOpacityMask(mask);
    fade_->setEnabled(true);
}

// A plain mouse wheel only turns vertically: here it moves the row sideways.
void SidewaysScroll::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    const int turn = sideways ? delta.x() : delta.y();
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - turn * bar->singleStep() / 40);
    // The user moves the row now: it stays where they put it.
    if (bar->value() != before)
        kept_ = nullptr;
    // A touchpad's scroll starts with no movement: taken, so the rest of it comes here too.
    const bool starts = event->phase() == Qt::ScrollBegin && bar->maximum() > bar->minimum();
    event->setAccepted(bar->value() != before || starts);
}

} // namespace tandle
