/*
 * Draws a small capsule button with an optional dot, an optional symbol, a title and an optional
 * detail text. All of its appearance comes from one look value; replacing it refreshes the text,
 * the geometry and the picture together. The size hint and the painting add up the same insets,
 * gaps and font widths separately, so a change to the layout has to be made in both.
 */
#include "tandle/spotlight/SpotlightChip.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"

#include <QFontDatabase>
#include <QPainter>

namespace tandle {

namespace {

constexpr int horizontalInset = 8;
constexpr int spacing = 4;
constexpr int symbolSize = 11;
constexpr int dotSize = 5;

} // namespace

SpotlightChip::SpotlightChip(Look look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    // Clicking a chip leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setText(controlText(look_.title));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SpotlightChip::setLook(Look look) {
    // The bar sets every chip at each change of the panel: an unchanged one stays as drawn.
    if (look == look_)
        return;
    look_ = std::move(look);
    setText(controlText(look_.title));
    // The size is fixed to the hint, and a new look can change the hint even with the same title,
    // since a chosen chip uses a heavier font.
    updateGeometry();
    update();
}

QFont SpotlightChip::titleFont() const {
    QFont font = this->font();
    // Pixel sizes are whole numbers; adding 0.5 rounds, so 11.5 becomes 12.
    font.setPixelSize(int(look_.titlePixels + 0.5));
    font.setWeight(look_.chosen ? QFont::DemiBold : QFont::Normal);
    return font;
}

QFont SpotlightChip::detailFont() const {
    QFont font =
        look_.detailMonospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : this->font();
    font.setPixelSize(int(look_.detailPixels + 0.5));
    font.setWeight(look_.chosen ? QFont::Bold : QFont::Normal);
    return font;
}

QSize SpotlightChip::sizeHint() const {
    // With a 40 pixel title, dot, symbol and a 20 pixel detail: 16 + 40 + 15 + 9 + 24 = 104.
    int width = 2 * horizontalInset + QFontMetrics(titleFont()).horizontalAdvance(look_.title);
    if (!look_.symbol.isEmpty())
        width += symbolSize + spacing;
    // Tests whether an opacity is present, not its value, so a dot of opacity 0 still takes its
    // space.
    if (look_.dotOpacity)
        width += dotSize + spacing;
    if (!look_.detail.isEmpty())
        width += spacing + QFontMetrics(detailFont()).horizontalAdvance(look_.detail);
    const int height = int(QFontMetrics(titleFont()).height() + 2 * look_.verticalInset + 0.5);
    return {width, height};
}

void SpotlightChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = look_.chosen ? look_.accent : look_.primary;
    fill.setAlphaF(look_.chosen ? 0.18f : 0.04f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QRectF capsule(rect());
    p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QColor ink = look_.chosen ? look_.accent : look_.textColor;
    const double midY = height() / 2.0;
    // The left edge of the next item. With dot and symbol it goes 8, 17, 32; a 40 pixel title then
    // puts the detail at 76, and its 20 pixels plus the right inset end at 104, the width from the
    // size hint.
    double x = horizontalInset;
    if (look_.dotOpacity) {
        QColor dot = look_.accent;
        dot.setAlphaF(float(look_.chosen ? 1.0 : *look_.dotOpacity));
        p.setBrush(dot);
        p.drawEllipse(QRectF(x, midY - dotSize / 2.0, dotSize, dotSize));
        x += dotSize + spacing;
    }
    if (!look_.symbol.isEmpty()) {
        SymbolIcons::paint(p, QRectF(x, midY - symbolSize / 2.0, symbolSize, symbolSize),
                           look_.symbol, ink);
        x += symbolSize + spacing;
    }
    p.setPen(ink);
    p.setFont(titleFont());
    const int titleWidth = QFontMetrics(titleFont()).horizontalAdvance(look_.title);
    // The extra pixel gives the text some slack; the advance below leaves it out, so the detail
    // does not shift.
    p.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::TextSingleLine,
               look_.title);
    x += titleWidth + spacing;
    if (!look_.detail.isEmpty()) {
        QColor detail = ink;
        // Scales the ink's own alpha: 0.8 at detail opacity 0.5 gives 0.4.
        detail.setAlphaF(float(detail.alphaF() * look_.detailOpacity));
        p.setPen(detail);
        p.setFont(detailFont());
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::TextSingleLine,
                   look_.detail);
    }
}

} // namespace tandle
