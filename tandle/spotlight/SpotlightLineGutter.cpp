/*
 * Draws a column of line numbers in a widget whose size hint comes from the count, the pitch and
 * the font. Painting derives the numbers to draw from the exposed rectangle, so its cost follows
 * the visible part and not the count.
 */
#include "tandle/spotlight/SpotlightLineGutter.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tandle {

SpotlightLineGutter::SpotlightLineGutter(int count, qreal pitch, QColor ink, QWidget* parent)
    : QWidget(parent), count_(count), pitch_(pitch), ink_(ink) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SpotlightLineGutter::sizeHint() const {
    // The widest number is the last; measured as a label measures its lines.
    const QRect last = fontMetrics().boundingRect(
        QRect(0, 0, 1000, 1000), Qt::AlignRight | Qt::AlignTop, QString::number(count_));
    return {last.width(), int(std::ceil(count_ * pitch_))};
}

void SpotlightLineGutter::paintEvent(QPaintEvent* event) {
    // The pitch is a divisor below.
    if (pitch_ <= 0)
        return;
    QPainter painter(this);
    painter.setPen(ink_);
    const QRect area = event->rect();
    // Rows are 0-based and numbers 1-based, hence the + 1. With a pitch of 16, an area from y 32
    // to 63 gives numbers 3 to 4.
    const int first = std::max(1, int(std::floor(area.top() / pitch_)) + 1);
    const int last = std::min(count_, int(std::floor(area.bottom() / pitch_)) + 1);
    for (int n = first; n <= last; ++n)
        painter.drawText(QRectF(0, (n - 1) * pitch_, width(), pitch_),
                         Qt::AlignRight | Qt::AlignTop, QString::number(n));
}

} // namespace tandle
