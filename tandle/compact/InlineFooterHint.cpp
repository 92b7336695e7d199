/*
 * Measures and paints one key hint and decides whether mouse clicks reach the button machinery.
 * The constructor fixes the key and label texts, and sizeHint and paintEvent both measure them
 * with the same two fonts and padding constants, so a change to the geometry in one must be made
 * in the other. The clickable flag picks the cursor and gates the press and release handlers.
 */
#include "tandle/compact/InlineFooterHint.h"

#include "tandle/platform/KeyGlyphs.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

namespace tandle {

namespace {

constexpr double capPaddingX = 3.5;
constexpr double capPaddingY = 1.5;
constexpr double keyLabelGap = 3;

} // namespace

InlineFooterHint::InlineFooterHint(const QString& key, const QString& label, bool clickable,
                                   QWidget* parent)
    : QAbstractButton(parent), key_(KeyGlyphs::linuxText(key)), label_(label),
      clickable_(clickable) {
    // Without this a click on a staging button could move the keyboard away from the view that
    // handles the keys.
    setFocusPolicy(Qt::NoFocus);
    setText(key_ + QLatin1Char(' ') + label_);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QFont InlineFooterHint::keyFont() const {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(9);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont InlineFooterHint::labelFont() const {
    QFont f = font();
    f.setPixelSize(9);
    return f;
}

// A key 10 wide and a label 20 wide give 10 + 7 + 3 + 20 = 40. Fractions round up so the last
// glyph is not cut.
QSize InlineFooterHint::sizeHint() const {
    const QFontMetricsF keys(keyFont());
    const QFontMetricsF labels(labelFont());
    const double width = keys.horizontalAdvance(key_) + 2 * capPaddingX + keyLabelGap +
                         labels.horizontalAdvance(label_);
    const double height = std::max(keys.height() + 2 * capPaddingY, labels.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void InlineFooterHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF keys(keyFont());
    const double capWidth = keys.horizontalAdvance(key_) + 2 * capPaddingX;
    const double capHeight = keys.height() + 2 * capPaddingY;
    // Centred vertically: a cap 14 high in a widget 20 high starts at 3.
    const QRectF cap(0, (height() - capHeight) / 2, capWidth, capHeight);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(isDown() ? 0.16f : 0.08f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(cap, 3.5, 3.5);
    p.setFont(keyFont());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(cap, Qt::AlignCenter, key_);
    p.setFont(labelFont());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(QRectF(cap.right() + keyLabelGap, 0, width() - cap.right() - keyLabelGap, height()),
               Qt::AlignLeft | Qt::AlignVCenter, label_);
}

void InlineFooterHint::mousePressEvent(QMouseEvent* event) {
    // A hint is a label: it takes no clicks.
    if (!clickable_) {
        // Ignoring the event lets Qt offer it to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void InlineFooterHint::mouseReleaseEvent(QMouseEvent* event) {
    if (!clickable_) {
        event->ignore();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace tandle
