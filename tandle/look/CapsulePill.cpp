/*
 * Measures and paints a small pill from its content and its Look, and runs onClick when it is
 * clicked. The setters store their values and ask for a new layout or a repaint; sizeHint and
 * paintEvent then work from the same fields and the same textFont. The two must agree on sizes and
 * gaps, because the pill has a fixed size policy and paints its parts from left to right into the
 * width sizeHint asked for. Wrapped text takes a separate path in both, with the text alone.
 */
#include "tandle/look/CapsulePill.h"

#include "tandle/look/SymbolIcons.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tandle {

CapsulePill::CapsulePill(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // This default lasts until setLook, which replaces the whole Look, foreground included.
    look_.foreground = palette().color(QPalette::WindowText);
}

void CapsulePill::setContent(const QString& symbol, const QString& text,
                             const QString& trailingSymbol) {
    symbol_ = symbol;
    text_ = text;
    trailing_ = trailingSymbol;
    updateGeometry();
    update();
}

void CapsulePill::setLook(const Look& look) {
    look_ = look;
    // The cursor follows onClick as it stands at this moment, so set onClick before calling
    // setLook.
    setCursor(onClick ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

void CapsulePill::setWrapWidth(int width) {
    if (width == wrapWidth_)
        return;
    wrapWidth_ = width;
    updateGeometry();
    update();
}

// Text exactly as wide as wrapWidth_ still counts as one line and gives an empty size. The height
// of 100,000 is just a bound large enough to leave room for the wrapped lines; the box returned is
// the one the text really takes.
QSize CapsulePill::wrappedTextSize() const {
    const QFontMetrics metrics(textFont());
    if (wrapWidth_ <= 0 || text_.isEmpty() || metrics.horizontalAdvance(text_) <= wrapWidth_)
        return {};
    return metrics.boundingRect(QRect(0, 0, wrapWidth_, 100'000), Qt::TextWordWrap, text_).size();
}

QFont CapsulePill::textFont() const {
    QFont font =
        look_.monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : this->font();
    font.setPixelSize(look_.fontPixelSize);
    if (look_.medium)
        font.setWeight(QFont::Medium);
    return font;
}

QSize CapsulePill::sizeHint() const {
    const QFontMetrics metrics(textFont());
    // Wrapped text leaves the swatch and both symbols out of the size, as paintEvent leaves them
    // out of the drawing.
    if (const QSize wrapped = wrappedTextSize(); !wrapped.isEmpty())
        return {int(std::ceil(wrapped.width() + 2 * look_.paddingX)),
                int(std::ceil(wrapped.height() + 2 * look_.paddingY))};
    double width = 2 * look_.paddingX;
    int parts = 0;
    if (look_.swatch.isValid()) {
        // Must match the 8-pixel circle drawn in paintEvent.
        width += 8;
        ++parts;
    }
    if (!symbol_.isEmpty()) {
        width += look_.symbolPixelSize;
        ++parts;
    }
    if (!text_.isEmpty()) {
        width += metrics.horizontalAdvance(text_);
        ++parts;
    }
    if (!trailing_.isEmpty()) {
        width += look_.trailingSymbolPixelSize;
        ++parts;
    }
    // Gaps lie between parts, so there is one fewer than parts, and none for an empty pill. With
    // the default Look, a symbol of 9 and a text 40 wide give 12 + 9 + 40 + 4 = 65.
    width += std::max(0, parts - 1) * look_.spacing;
    const double height = std::max(metrics.height(), look_.symbolPixelSize) + 2 * look_.paddingY;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void CapsulePill::setReveal(double amount) {
    if (amount == reveal_)
        return;
    // The size hint does not depend on the reveal, so a pill fading in or out keeps its place in
    // the layout.
    reveal_ = amount;
    update();
}

void CapsulePill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An amount of 0.5 draws at half opacity and 0.9 of the size. The two translations put the
    // origin at the centre for the scaling, so the pill shrinks towards its middle. Values below 0
    // are clamped and those above 1 skip this block, so an overshooting curve does no harm.
    if (reveal_ < 1.0) {
        const double amount = std::clamp(reveal_, 0.0, 1.0);
        const double scale = 0.8 + 0.2 * amount;
        painter.setOpacity(amount);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    // Hover colours need onClick as well as the pointer, and each one left invalid falls back to
    // its ordinary colour.
    const bool hover = hovered_ && onClick;
    const QColor fill = hover && look_.hoverFill.isValid() ? look_.hoverFill : look_.fill;
    const QColor border = hover && look_.hoverBorder.isValid() ? look_.hoverBorder : look_.border;
    const QColor ink =
        hover && look_.hoverForeground.isValid() ? look_.hoverForeground : look_.foreground;
    // The border pen is 0.5 wide and centred on the outline, so an inset of 0.25 keeps its outer
    // half inside the widget.
    const QRectF shape = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const QSize wrapped = wrappedTextSize();
    // Lines of a wrapped text sit in a rounded rectangle as round as one line's capsule.
    const double oneLine = QFontMetrics(textFont()).height() + 2 * look_.paddingY;
    // With a line height of 12 and the default padding, oneLine is 17 and the radius at most 8.5,
    // however many lines the pill holds.
    const double radius = std::min(shape.height(), oneLine) / 2;
    painter.setPen(border.isValid() ? QPen(border, 0.5) : Qt::NoPen);
    painter.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
    painter.drawRoundedRect(shape, radius, radius);
    if (!wrapped.isEmpty()) {
        painter.setFont(textFont());
        painter.setPen(ink);
        painter.drawText(QRectF(rect()).adjusted(look_.paddingX, look_.paddingY, -look_.paddingX,
                                                 -look_.paddingY),
                         Qt::AlignCenter | Qt::TextWordWrap, text_);
        return;
    }

    double x = look_.paddingX;
    const double middle = height() / 2.0;
    if (look_.swatch.isValid()) {
        QColor rim = palette().color(QPalette::WindowText);
        rim.setAlphaF(0.25f);
        painter.setPen(QPen(rim, 0.5));
        painter.setBrush(look_.swatch);
        painter.drawEllipse(QRectF(x, middle - 4, 8, 8));
        x += 8 + look_.spacing;
    }
    if (!symbol_.isEmpty()) {
        const int size = look_.symbolPixelSize;
        SymbolIcons::paint(painter, QRectF(x, middle - size / 2.0, size, size), symbol_, ink);
        x += size + look_.spacing;
    }
    if (!text_.isEmpty()) {
        painter.setFont(textFont());
        painter.setPen(ink);
        const QFontMetrics metrics(textFont());
        const int advance = metrics.horizontalAdvance(text_);
        // The box is one pixel wider than the measured text; the next part is still placed from
        // the advance itself.
        painter.drawText(QRectF(x, 0, advance + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text_);
        x += advance + look_.spacing;
    }
    if (!trailing_.isEmpty()) {
        const int size = look_.trailingSymbolPixelSize;
        SymbolIcons::paint(painter, QRectF(x, middle - size / 2.0, size, size), trailing_, ink);
    }
}

void CapsulePill::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void CapsulePill::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void CapsulePill::mousePressEvent(QMouseEvent* event) {
    // Taking the press keeps the release for this pill.
    if (onClick && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CapsulePill::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the pill does not run the action, so a press can be called off by dragging
    // away.
    if (onClick && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        // The action may replace this pill: keep a copy that outlives it.
        const std::function<void()> action = onClick;
        action();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace tandle
