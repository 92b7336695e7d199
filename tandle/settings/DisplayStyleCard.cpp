/*
 * Draws a selectable card for one display style: the miniature is a child widget, and the title
 * row and subtitle are painted by hand beneath it. The selection is pushed in through setSelected,
 * which hands it on to the miniature so that both repaint in step; nothing here changes it on a
 * click. No layout is involved: resizeEvent places the miniature and paintEvent works out the text
 * positions from the same padding and frame height, so the two have to stay in agreement.
 */
#include "tandle/settings/DisplayStyleCard.h"

#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/settings/DisplayStyleMiniScreen.h"
#include "tandle/settings/SettingsForm.h"

#include <QPainter>

namespace tandle {

namespace {

// One line that may shrink to 85 % of its size before it is cut short.
void drawFittedLine(QPainter& painter, const QRectF& box, const QString& text, QFont font) {
    // The font must arrive with a pixel size: pixelSize() is -1 for a font set in points, and the
    // loop would then not run at all. A 12-pixel title gives smallest = qRound(10.2) = 10, so 12,
    // 11 and 10 are tried in turn.
    const int full = font.pixelSize();
    const int smallest = qMax(1, qRound(full * 0.85));
    for (int size = full; size >= smallest; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= box.width() || size == smallest)
            break;
    }
    painter.setFont(font);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace

DisplayStyleCard::DisplayStyleCard(DisplayStyle style, QWidget* parent)
    : QAbstractButton(parent), style_(style),
      miniature_(new DisplayStyleMiniScreen(style, false, this)) {
    setObjectName(QString::fromLatin1(rawValue(style).data()) + QStringLiteral("Card"));
    setText(title(style));
    setAccessibleName(title(style));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString DisplayStyleCard::title(DisplayStyle style) {
    switch (style) {
    case DisplayStyle::popover:
        return QStringLiteral("Popover");
    case DisplayStyle::compact:
        return QStringLiteral("Compact");
    default:
        return QString();
    }
}

QString DisplayStyleCard::subtitle(DisplayStyle style) {
    switch (style) {
    case DisplayStyle::popover:
        return KeyGlyphs::linuxText(QStringLiteral("Full window at menu bar"));
    case DisplayStyle::compact:
        return QStringLiteral("Quick list under caret");
    default:
        return QString();
    }
}

void DisplayStyleCard::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    miniature_->setSelected(selected);
    update();
}

void DisplayStyleCard::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The picture's height is fixed, so just its width follows the card: a card 200 wide gives it
    // 200 - 16 = 184.
    miniature_->setGeometry(padding, padding, width() - 2 * padding,
                            DisplayStyleMiniScreen::frameHeight);
}

void DisplayStyleCard::paintEvent(QPaintEvent*) {
    const QColor primary = settings_form::primary(*this);
    const QColor secondary = settings_form::secondary(*this);
    const QColor accent = settings_form::accent(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF card = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? faded(accent, 0.08) : faded(primary, 0.02));
    painter.drawRoundedRect(card, 8, 8);
    // A stroke is centred on its path, so the path moves in by half the border and the radius
    // shrinks by the same amount. At 1.5 wide that is 0.75 in with a radius of 7.25, which keeps
    // the stroke's outer edge on the card's edge.
    const qreal border = selected_ ? 1.5 : 1;
    painter.setPen(QPen(selected_ ? accent : faded(primary, 0.08), border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(border / 2, border / 2, -border / 2, -border / 2),
                            8 - border / 2, 8 - border / 2);

    // Under the miniature, 6 apart: the check row, then the subtitle 2 below it.
    const qreal left = padding;
    const qreal right = width() - padding;
    // The vertical sums use up the card's fixed height: the title starts at 8 + 56 + 6 = 70, the
    // subtitle at 70 + 15 + 2 = 87, and it ends at 100, leaving 8 of padding in 108. Changing one
    // of these means changing height too.
    const qreal titleTop = padding + DisplayStyleMiniScreen::frameHeight + 6;
    constexpr qreal titleHeight = 15;
    constexpr qreal symbolSize = 11;
    SymbolIcons::paint(
        painter, QRectF(left, titleTop + (titleHeight - symbolSize) / 2, symbolSize, symbolSize),
        selected_ ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
        selected_ ? accent : secondary);
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    titleFont.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
    painter.setPen(selected_ ? primary : secondary);
    const qreal textLeft = left + symbolSize + 4;
    drawFittedLine(painter, QRectF(textLeft, titleTop, right - textLeft, titleHeight),
                   title(style_), titleFont);

    QFont subtitleFont = font();
    subtitleFont.setPixelSize(10);
    painter.setPen(secondary);
    // The 15 is the symbol's 11 plus its gap of 4, which lines the subtitle up with the title.
    drawFittedLine(painter, QRectF(left + 15, titleTop + titleHeight + 2, right - left - 15, 13),
                   subtitle(style_), subtitleFont);
}

} // namespace tandle
