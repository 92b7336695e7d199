/*
 * Draws a spinner of twelve ticks whose dark end moves on one tick per timer step. The widget runs
 * its own timer between its show and hide events, while SpinnerClock keeps the same count for a
 * view that draws the spinner itself by passing step() to the static paint. A full turn takes 12
 * steps of 80 ms, or 960 ms.
 */
#include "tandle/look/BusySpinner.h"

#include <QPainter>

namespace tandle {

BusySpinner::BusySpinner(int side, QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    timer_.setInterval(tickMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % ticks;
        update();
    });
}

void BusySpinner::paint(QPainter& painter, QPointF centre, double side, int step, QColor ink) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    const float opacity = ink.alphaF();
    const double width = std::max(1.2, side / 10.0);
    // Age counts how many steps ago a tick was the newest; adding `ticks` keeps it from going
    // negative. At step 0, tick 0 has age 0 and full ink, tick 11 has age 1 and 0.9375 of it, and
    // tick 1 has age 11 and 0.3125.
    for (int i = 0; i < ticks; ++i) {
        const int age = (ticks + step - i) % ticks;
        ink.setAlphaF(opacity * float(1.0 - 0.75 * age / ticks));
        painter.save();
        painter.rotate(360.0 * i / ticks);
        painter.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -side / 2.0 + width / 2), QPointF(0, -side / 4.0));
        painter.restore();
    }
    painter.restore();
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()).center(), std::min(width(), height()), step_,
          palette().color(QPalette::WindowText));
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_.start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

SpinnerClock::SpinnerClock(QObject* owner, std::function<void()> advance) : timer_(owner) {
    timer_.setInterval(BusySpinner::tickMilliseconds);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, advance = std::move(advance)] {
        step_ = (step_ + 1) % BusySpinner::ticks;
        if (advance)
            advance();
    });
}

void SpinnerClock::setRunning(bool running) {
    // Starting an active QTimer begins its interval again, so repeated calls with true must not
    // reach start() or they would keep putting off the next tick. Stopping keeps step_, and the
    // turn resumes from there.
    if (running && !timer_.isActive())
        timer_.start();
    else if (!running)
        timer_.stop();
}

} // namespace tandle
