/*
 * Paints a row's top line itself, without child widgets: star or pick mark on the left, source and
 * tag in the middle, ellipsis button and shortcut hint on the right. The same rectangle methods
 * serve painting, clicks and tooltips, so a change of layout moves the drawn parts and their click
 * areas together. Content comes in through setRow, while clicks and ellipsis hover go out to the
 * row actions.
 */
#include "tandle/popover/HistoryRowHeader.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/RowContent.h"
#include "tandle/popover/RowContextMenu.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tandle {

HistoryRowHeader::HistoryRowHeader(HistoryRowActions& actions, QWidget* parent)
    : QWidget(parent), actions_(actions) {
    setFixedHeight(height);
    // Without tracking, move events arrive only while a button is held, and neither the tooltips
    // nor the ellipsis hover would follow a free pointer.
    setMouseTracking(true);
}

void HistoryRowHeader::setRow(const ClipboardItem& item, const RowPresentation& row,
                              const ThemePalette& palette, const QImage& appIcon) {
    item_ = item;
    row_ = row;
    accent_ = palette.accent();
    favorite_ = palette.favorite();
    surface_ = palette.surface();
    border_ = palette.border();
    appIcon_ = appIcon;
    // The left mark changes its meaning while selecting, so its spoken description changes with
    // it.
    setAccessibleDescription(row.selecting ? row.stagedAccessibility : row.starHelp);
    update();
}

QRect HistoryRowHeader::leadingRect() const {
    // The pick mark gets a target 16 wide over the full height; the star gets a 14 by 14 square
    // starting 2 below the top.
    return row_.selecting ? QRect(0, 0, 16, height) : QRect(0, 2, 14, 14);
}

QRect HistoryRowHeader::trailingRect() const {
    // Room for the ellipsis is kept even while it is hidden, so the text does not shift when it
    // appears. With a hint 40 wide this is 24 + 3 + 40 = 67, which starts at 233 in a header 300
    // wide.
    const int trailing = 24 + 3 + hintWidth();
    return QRect(width() - trailing, 0, trailing, height);
}

QRect HistoryRowHeader::ellipsisRect() const {
    // The empty rectangle contains no point, so a hidden ellipsis is neither painted nor
    // clickable.
    if (!row_.showsEllipsis)
        return {};
    // 24 points wide, right-aligned, before the 20-point hint and 3 points of spacing.
    return QRect(width() - hintWidth() - 3 - 24, 0, 24, height);
}

int HistoryRowHeader::hintWidth() const {
    // The hint reads "Ctrl+1" here, wider than the 20 points a one-glyph modifier needs.
    if (row_.shortcutHint.isEmpty())
        return minHintWidth;
    const QFontMetrics metrics(RowFonts::caption());
    return std::max(minHintWidth,
                    metrics.horizontalAdvance(KeyGlyphs::linuxText(row_.shortcutHint)) + 1);
}

void HistoryRowHeader::paintLeading(QPainter& painter) {
    const QRectF box = leadingRect();
    if (row_.selecting) {
        const QRectF mark(box.left(), (height - 16) / 2.0, 16, 16);
        // A picked row shows its position in a filled square; a row not yet picked shows an empty
        // one.
        if (row_.pickPosition) {
            QPainterPath square;
            square.addRoundedRect(mark, 4, 4);
            painter.fillPath(square, accent_);
            painter.setPen(Qt::white);
            painter.setFont(RowFonts::sized(10, QFont::Bold));
            painter.drawText(mark, Qt::AlignCenter, QString::number(*row_.pickPosition));
        } else {
            SymbolIcons::paint(painter, mark, QStringLiteral("square"),
                               faded(palette().color(QPalette::WindowText), 0.55));
        }
        return;
    }
    QColor color = favorite_;
    // A star that is not set stays faint: the factor is 0.55 * 0.75 = 0.4125 while the header is
    // hovered and 0.55 * 0.3 = 0.165 otherwise.
    if (!item_.isFavorite)
        color =
            faded(palette().color(QPalette::WindowText), 0.55 * (row_.headerHovered ? 0.75 : 0.3));
    SymbolIcons::paint(painter, box.adjusted(1.5, 1.5, -1.5, -1.5), row_.starSymbol, color);
}

void HistoryRowHeader::paintInfoLine(QPainter& painter) {
    const QColor secondary = faded(palette().color(QPalette::WindowText), 0.55);
    // QRect::right() is one less than the real edge, hence the + 1. Beside the star, x starts at
    // 13 + 1 + 5 = 19, and the text after the icon at 19 + 12 + 5 = 36.
    qreal x = leadingRect().right() + 1 + 5;
    const qreal limit = trailingRect().left() - 4;
    const QRectF icon(x, (height - 12) / 2.0, 12, 12);
    if (!appIcon_.isNull())
        painter.drawImage(icon, appIcon_);
    else
        SymbolIcons::paint(painter, icon, sourceAppFallbackSymbol(item_), secondary);
    x += 12 + 5;
    const QFont font = RowFonts::caption2();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // Each call draws at x and moves x on, so the order of calls sets who gets the space first:
    // the application name, then the time, then the tag. A text too long for the rest is elided,
    // and one that would start at or past the limit is dropped.
    auto drawText = [&](const QString& text, const QColor& color) {
        if (x >= limit)
            return;
        const QString shown = metrics.elidedText(text, Qt::ElideRight, limit - x);
        painter.setPen(color);
        painter.drawText(QRectF(x, 0, limit - x, height), Qt::AlignVCenter | Qt::AlignLeft, shown);
        x += metrics.horizontalAdvance(shown) + 5;
    };
    drawText(row_.appName, secondary);
    if (row_.relativeTime)
        drawText(*row_.relativeTime, faded(secondary, 0.7));
    if (row_.tagName && x < limit) {
        const QFont chipFont = RowFonts::sized(9, QFont::Medium);
        const QFontMetricsF chipMetrics(chipFont);
        const qreal textWidth = chipMetrics.horizontalAdvance(*row_.tagName);
        // Padding, icon, gap and padding add 18.5 to the text, so a name 30 wide makes a chip of
        // 48.5. If less space is left the chip shrinks to it, and its text is elided to the chip's
        // width less the same 18.5.
        const QRectF chip(x, (height - 13) / 2.0,
                          std::min(4.5 + 7 + 2.5 + textWidth + 4.5, limit - x), 13);
        QPainterPath shape;
        shape.addRoundedRect(chip, 3.5, 3.5);
        painter.fillPath(shape, faded(accent_, 0.15));
        SymbolIcons::paint(painter, QRectF(chip.left() + 4.5, chip.top() + 3, 7, 7),
                           QStringLiteral("tag.fill"), accent_);
        painter.setFont(chipFont);
        painter.setPen(accent_);
        // The text starts 14 into the chip, which is the 4.5 padding, the 7 wide icon and the 2.5
        // gap.
        painter.drawText(
            chip.adjusted(14, 0, -4.5, 0), Qt::AlignVCenter | Qt::AlignLeft,
            chipMetrics.elidedText(*row_.tagName, Qt::ElideRight, chip.width() - 18.5));
    }
}

void HistoryRowHeader::paintEllipsis(QPainter& painter) {
    const QRect area = ellipsisRect();
    if (area.isEmpty())
        return;
    const QRectF button(area.right() + 1 - 24, (height - 18) / 2.0, 24, 18);
    QPainterPath shape;
    shape.addRoundedRect(button, 5, 5);
    // Taken from the presentation and not from the mouse position, so the pointed look appears
    // once the reported hover comes back through setRow.
    const bool pointed = row_.ellipsisPointed;
    // The shadow is the same shape half a unit lower; it is painted first so that the button's
    // surface covers all but its lower edge.
    painter.fillPath(shape.translated(0, 0.5), QColor(0, 0, 0, pointed ? 31 : 10));
    painter.fillPath(shape, faded(surface_, pointed ? 1.0 : 0.85));
    painter.setPen(QPen(border_, 0.5));
    painter.drawPath(shape);
    const QColor ink = palette().color(QPalette::WindowText);
    SymbolIcons::paint(painter, button.adjusted(6, 3, -6, -3), QStringLiteral("ellipsis"),
                       pointed ? ink : faded(ink, 0.55));
}

void HistoryRowHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintLeading(painter);
    paintInfoLine(painter);
    paintEllipsis(painter);
    if (!row_.shortcutHint.isEmpty()) {
        painter.setFont(RowFonts::caption());
        painter.setPen(faded(palette().color(QPalette::WindowText), 0.55));
        painter.drawText(QRectF(width() - hintWidth(), 0, hintWidth(), height),
                         Qt::AlignVCenter | Qt::AlignRight,
                         KeyGlyphs::linuxText(row_.shortcutHint));
    }
}

void HistoryRowHeader::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from reaching the row underneath, which would otherwise take
    // the release and handle the click itself.
    event->accept();
}

void HistoryRowHeader::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const auto held = QGuiApplication::keyboardModifiers();
    // While selecting, a click on the mark is a row click that passes on Shift but not Ctrl;
    // otherwise it toggles the favorite.
    if (leadingRect().contains(at)) {
        if (row_.selecting)
            actions_.handleRowClick(item_, false, held & Qt::ShiftModifier);
        else
            actions_.toggleFavorite(item_);
        return;
    }
    // Must come before the trailing test below: the ellipsis lies inside that area, and its clicks
    // would be swallowed there.
    if (ellipsisRect().contains(at)) {
        QMenu* menu = buildMenu(moreActionsMenu(item_, actions_), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(ellipsisRect().bottomLeft()));
        return;
    }
    // The hint and the empty space beside the ellipsis take the click and do nothing.
    if (trailingRect().contains(at))
        return;
    // Everything left, such as the icon, the texts and the chip, acts like a click on the row
    // itself.
    actions_.handleRowClick(item_, held & Qt::ControlModifier, held & Qt::ShiftModifier);
}

void HistoryRowHeader::mouseMoveEvent(QMouseEvent* event) {
    const QRect ellipsis = ellipsisRect();
    const QPoint at = event->position().toPoint();
    const bool onEllipsis = !ellipsis.isEmpty() && ellipsis.contains(at);
    // The tooltip is set on every move because one widget serves several areas; elsewhere it is
    // emptied so that the last area's text does not linger.
    if (onEllipsis)
        setToolTip(QStringLiteral("More actions"));
    else if (leadingRect().contains(at) && !row_.selecting)
        setToolTip(row_.starHelp);
    else
        setToolTip({});
    actions_.setHoveredMoreButton(item_.id, onEllipsis);
    QWidget::mouseMoveEvent(event);
}

void HistoryRowHeader::leaveEvent(QEvent* event) {
    // No more moves arrive once the pointer is outside, so the ellipsis hover has to be ended
    // here.
    actions_.setHoveredMoreButton(item_.id, false);
    QWidget::leaveEvent(event);
}

} // namespace tandle
