/*
 * Paints a small mock screen showing where the history panel opens in a display style. The static
 * paint does the drawing from its arguments alone, so it can serve a caller's painter as well as
 * the widget's own paintEvent, which passes in the stored style, selection and current colours. It
 * lays down the screen's ground, clips to it, then hands over to the popover or compact painter,
 * and both of these finish through paintPanel with their own PanelShape.
 */
#include "tandle/settings/DisplayStyleMiniScreen.h"

#include "tandle/look/Shade.h"
#include "tandle/settings/SettingsForm.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace tandle {

namespace {

// A filled shape with a one-point border inside its outline.
void bordered(QPainter& painter, const QRectF& r, qreal radius, const QColor& fill,
              const QColor& border) {
    // The fill covers the whole of r, while the one-wide stroke runs half a unit inside it, so the
    // border's outer edge meets the fill's edge instead of spilling over it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, radius, radius);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
}

// Measurements of one style's panel; barSpacing is the gap between the bars, not the distance from
// one top to the next.
struct PanelShape {
    QSizeF size;
    qreal barSpacing;
    std::array<qreal, 3> barWidths;
};
constexpr PanelShape popoverPanel{{38, 28}, 2.5, {24, 28, 18}};
constexpr PanelShape compactPanel{{44, 20}, 2, {28, 22, 32}};

// The history panel: a rounded card with three lines of text on its top-leading corner.
void paintPanel(QPainter& painter, QPointF topLeft, const PanelShape& shape, bool selected,
                const QColor& primary, const QColor& accent) {
    const QRectF panel(topLeft, shape.size);
    bordered(painter, panel, 3, selected ? faded(accent, 0.2) : faded(primary, 0.12),
             selected ? accent : faded(primary, 0.25));
    const std::array<QColor, 3> bars{selected ? faded(accent, 0.7) : faded(primary, 0.35),
                                     faded(primary, 0.2), faded(primary, 0.15)};
    painter.setPen(Qt::NoPen);
    qreal y = panel.top() + 3;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // Never wider than the panel's inset allows.
        const qreal width = qMin(shape.barWidths[i], shape.size.width() - 6);
        painter.fillRect(QRectF(panel.left() + 3, y, width, 2), bars[i]);
        // Bars are 2 high, so the popover's start 3, 7.5 and 12 below the panel's top and the
        // compact ones 3, 7 and 11. The last ends at 14 of 28 and 13 of 20, leaving the lower part
        // of the panel empty.
        y += 2 + shape.barSpacing;
    }
}

void paintPopover(QPainter& painter, const QRectF& screen, bool selected, const QColor& primary,
                  const QColor& accent) {
    const QRectF strip(screen.left(), screen.top(), screen.width(), 6);
    painter.fillRect(strip, faded(primary, 0.08));
    painter.fillRect(QRectF(strip.left() + 6, strip.center().y() - 1.25, 12, 2.5),
                     faded(primary, 0.2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected ? accent : faded(primary, 0.45));
    painter.drawEllipse(QRectF(strip.right() - 10 - 3.5, strip.center().y() - 1.75, 3.5, 3.5));
    // The panel hangs 2 below the strip and 4 in from the right edge, so it spans 8 to 36 of the
    // screen's 52 in height.
    paintPanel(painter, QPointF(screen.right() - 4 - popoverPanel.size.width(), strip.bottom() + 2),
               popoverPanel, selected, primary, accent);
}

void paintCompact(QPainter& painter, const QRectF& screen, bool selected, const QColor& primary,
                  const QColor& accent) {
    constexpr qreal lineHeight = 8;
    // Text line, caret and panel are centred as one block. Its width is max(32.5, 44) = 44 and its
    // height 8 + 3 + 20 = 31; with the shift of 2 downwards it spans 12.5 to 43.5 on a screen 52
    // high.
    const QSizeF column(qMax(28 + 3 + 1.5, compactPanel.size.width()),
                        lineHeight + 3 + compactPanel.size.height());
    const QPointF origin(screen.center().x() - column.width() / 2,
                         screen.center().y() - column.height() / 2 + 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(primary, 0.25));
    painter.drawRoundedRect(QRectF(origin.x(), origin.y() + (lineHeight - 3) / 2, 28, 3), 1, 1);
    // The caret keeps the accent whether or not the card is chosen.
    painter.fillRect(QRectF(origin.x() + 28 + 3, origin.y(), 1.5, lineHeight), accent);
    paintPanel(painter, QPointF(origin.x(), origin.y() + lineHeight + 3), compactPanel, selected,
               primary, accent);
}

} // namespace

DisplayStyleMiniScreen::DisplayStyleMiniScreen(DisplayStyle style, bool isSelected, QWidget* parent)
    : QWidget(parent), style_(style), selected_(isSelected) {
    setMinimumHeight(frameHeight);
    // Clicks on the picture pass through to the card beneath, which is the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DisplayStyleMiniScreen::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void DisplayStyleMiniScreen::paint(QPainter& painter, const QRectF& area, DisplayStyle style,
                                   bool isSelected, const QColor& primary, const QColor& accent) {
    // The clip and the render hint would otherwise stay set on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // In an area 56 high the 52-high screen leaves 2 free above and below.
    const QRectF screen(area.left(), area.center().y() - screenHeight / 2.0, area.width(),
                        screenHeight);
    bordered(painter, screen, 6, faded(primary, 0.04), faded(primary, 0.12));
    QPainterPath face;
    face.addRoundedRect(screen, 6, 6);
    // The popover's menu strip is a plain rectangle; the clip cuts its top corners to the screen's
    // rounding.
    painter.setClipPath(face);
    if (style == DisplayStyle::popover)
        paintPopover(painter, screen, isSelected, primary, accent);
    else if (style == DisplayStyle::compact)
        paintCompact(painter, screen, isSelected, primary, accent);
    painter.restore();
}

void DisplayStyleMiniScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), style_, selected_, settings_form::primary(*this),
          settings_form::accent(*this));
}

} // namespace tandle
