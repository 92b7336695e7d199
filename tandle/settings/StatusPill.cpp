/*
 * Draws a small rounded label with a coloured dot before its text; setState sets both, and
 * sizeHint and paintEvent share the same measures so that the text fits.
 */
#include "tandle/settings/StatusPill.h"

#include <QPainter>

namespace tandle {

namespace {

constexpr int dot = 7;
constexpr int spacing = 4;
constexpr int paddingX = 7;
constexpr int paddingY = 3;

} // namespace

StatusPill::StatusPill(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPill::setState(const QString& text, const QColor& color) {
    text_ = text;
    color_ = color;
    setAccessibleName(text);
    // The size policy is fixed, so the layout must ask for the hint again when the text's width
    // changes.
    updateGeometry();
    update();
}

// Used for measuring and for painting; a different font in one of them would cut the text or leave
// a gap.
QFont StatusPill::textFont() const {
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    return f;
}

// Text 40 wide and 15 high gives 7 + 7 + 4 + 40 + 7 = 65 by 3 + 15 + 3 = 21.
QSize StatusPill::sizeHint() const {
    const QFontMetrics metrics(textFont());
    return {paddingX + dot + spacing + metrics.horizontalAdvance(text_) + paddingX,
            paddingY + std::max(dot, metrics.height()) + paddingY};
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = color_;
    fill.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);

    p.setBrush(color_);
    p.drawEllipse(QRectF(paddingX, (height() - dot) / 2.0, dot, dot));
    p.setPen(color_);
    p.setFont(textFont());
    p.drawText(QRect(paddingX + dot + spacing, 0, width(), height()),
               Qt::AlignLeft | Qt::AlignVCenter, text_);
}

} // namespace tandle
