/*
 * Paints a small disc with a count or a loop symbol over a copy of the status icon. overlay()
 * works out the disc's place from the icon's pixel size, and draw() scales everything inside to
 * that disc and gives the painter back in its former state.
 */
#include "tandle/shell/StatusItemBadge.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/shell/MenuBarIcon.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

namespace tandle::stack_badge {

QString countText(int count) {
    return count > 9 ? QStringLiteral("9+") : QString::number(count);
}

void draw(QPainter& painter, const QRectF& bounds, const StackBadgeContent& content,
          const QColor& accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(bounds);
    // Sizes are given on the 12-point badge; scale them to the drawn badge.
    const double scale = bounds.width() / sizePoints;
    if (content.kind == StackBadgeContent::Kind::loop) {
        const double side = fontPoints * scale;
        const QRectF symbol(bounds.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        SymbolIcons::paint(painter, symbol, QStringLiteral("repeat"), Qt::white);
    } else {
        QFont font;
        font.setBold(true);
        // Qt wants a pixel size above zero, and a tiny badge would round to 0. A 24-pixel badge
        // has scale 2 and gets 16.
        font.setPixelSize(qMax(1, qRound(fontPoints * scale)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QString text = countText(content.count);
        const QFontMetricsF metrics(font);
        const QRectF measured = metrics.tightBoundingRect(text);
        // drawText() starts at the baseline, so the offset of the measured ink is taken off. Ink
        // with left 1, top -10, width 8 and height 10, centred on (12, 12), starts at (7, 17).
        const QPointF origin(bounds.center().x() - measured.width() / 2 - measured.left(),
                             bounds.center().y() - measured.height() / 2 - measured.top());
        painter.drawText(origin, text);
    }
    painter.restore();
}

QImage overlay(const QImage& icon, const StackBadgeContent& content, const QColor& accent) {
    QImage result = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    // A 36-pixel square icon gets a badge of 36 * 12 / 18 = 24 pixels, with its top left at (12,
    // 12).
    const double side = result.width() * sizePoints / menubar_icon::gridSize;
    const QRectF bounds(result.width() - side, result.height() - side, side, side);
    QPainter painter(&result);
    draw(painter, bounds, content, accent);
    return result;
}

} // namespace tandle::stack_badge
