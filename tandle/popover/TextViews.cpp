/*
 * Draws a key chord as a small rounded cap. The constructor converts the chord once and sets the
 * font, and both the size hint and the painting work from that stored text and font, so the two
 * agree.
 */
#include "tandle/popover/TextViews.h"

#include "tandle/platform/KeyGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace tandle {

namespace {

QFont badgeFont() {
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

KeycapBadge::KeycapBadge(const QString& text, QWidget* parent)
    : QWidget(parent), text_(KeyGlyphs::linuxText(text)) {
    setFont(badgeFont());
}

QSize KeycapBadge::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, text_);
    // Room around the text for the cap: a chord measuring 30 by 12 asks for 39 by 16.
    return {text.width() + 9, text.height() + 4};
}

void KeycapBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fill, outline and text are this one colour at different opacities, so the cap follows a
    // light or dark palette.
    QColor ink = palette().color(QPalette::WindowText);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 3.5, 3.5);
    QColor fill = ink;
    fill.setAlphaF(0.08f);
    painter.fillPath(shape, fill);
    QColor stroke = ink;
    stroke.setAlphaF(0.12f);
    painter.setPen(QPen(stroke, 0.5));
    painter.drawPath(shape);
    QColor secondary = ink;
    secondary.setAlphaF(0.6f);
    painter.setPen(secondary);
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace tandle
