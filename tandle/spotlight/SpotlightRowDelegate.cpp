/*
 * Lays out and paints a result row with QPainter, and gives the view its height. For each paint
 * the row number is looked up through the owner's callbacks, the item is turned into a
 * presentation, and the card, badge, icon, text lines and trailing mark are drawn at positions
 * taken from one content rectangle. The heights in sizeHint and the square from choiceMarkFrame
 * are worked out apart from paint, so a change to the layout has to be made in both places.
 */
#include "tandle/spotlight/SpotlightRowDelegate.h"

#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tandle {

namespace {

constexpr int horizontalPadding = 8;
constexpr int stackSpacing = 8;
constexpr int iconSize = 16;

// Draws `text` from `x` on the line centred at `midY`, elided to `width`; returns what was drawn
// (measured only where the next piece needs it: every measure shapes the text again).
QString drawLine(QPainter& p, const QFont& font, const QColor& color, const QString& text, int x,
                 int midY, int width) {
    const QFontMetrics metrics(font);
    QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    p.setFont(font);
    p.setPen(color);
    // As tall as the font and centred on midY, so pieces in different font sizes that share a midY
    // line up by their middles.
    const QRect box(x, midY - metrics.height() / 2, width, metrics.height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    return shown;
}

void paintBadge(QPainter& p, const SpotlightRowPresentation& row, const ThemePalette& palette,
                const QFont& base, const QRect& column) {
    const int midY = column.center().y();
    if (row.badge == SpotlightRowPresentation::Badge::pick) {
        const QRectF circle(column.left(), midY - 9, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accent());
        p.drawEllipse(circle);
        p.setFont(pixelSized(base, 10, QFont::Bold));
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, row.badgeText);
        return;
    }
    if (row.badge == SpotlightRowPresentation::Badge::number) {
        drawLine(p, pixelSized(base, 11), faded(palette.secondary(), 0.5), row.badgeText,
                 column.left(), midY, column.width());
        return;
    }
    const QColor color = row.highlighted ? palette.accent() : faded(palette.secondary(), 0.8);
    drawLine(p, pixelSized(base, 11, QFont::Medium), color, row.badgeText, column.left(), midY,
             column.width());
}

} // namespace

SpotlightRowDelegate::SpotlightRowDelegate(Sources sources, QObject* parent)
    : QStyledItemDelegate(parent), sources_(std::move(sources)) {}

// Has to agree with presentSpotlightRow, which leaves only a text item without text without a
// title: that row is 28 high, the others 44. A row with no item gets the lower height too.
QSize SpotlightRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const ClipboardItem* item = sources_.item(index.row());
    // Every row has a first line (a file row its file's name) except a text without text.
    const bool twoLines = item && (item->kind != ItemKind::text || item->text);
    return {option.rect.width(), twoLines ? twoLineHeight : oneLineHeight};
}

// For a row at 0,0 of 400 by 44, right() is 399, so the centre is x 386, y 21, and a side of 18
// gives a square at 377,12. The mark box in paint runs from x 381 for 10 pixels, around the same
// centre.
QRect SpotlightRowDelegate::choiceMarkFrame(const QRect& row, int side) {
    // Centred where the trailing mark is drawn: 10 wide, at the content's right end.
    const QPoint centre(row.right() - horizontalPadding - 5, row.center().y());
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

void SpotlightRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const ClipboardItem* item = sources_.item(index.row());
    if (!item)
        return;
    // Worked out again on each paint and not kept, so a change in the panel's state needs only a
    // repaint to show.
    const SpotlightRowPresentation row = sources_.present(*item, index.row());
    const ThemePalette palette = sources_.palette();
    const QFont base = option.font;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    const SpotlightRowColors colors = spotlightRowColors(row.style, row.color, palette);
    // A pen straddles its path, so the card is drawn in by half the border: a border of 1.2 moves
    // each edge by 0.6 and the stroke stays inside the row.
    const QRectF card = QRectF(option.rect)
                            .adjusted(colors.borderWidth / 2, colors.borderWidth / 2,
                                      -colors.borderWidth / 2, -colors.borderWidth / 2);
    p.setBrush(colors.fill);
    p.setPen(QPen(colors.border, colors.borderWidth));
    p.drawRoundedRect(card, 6, 6);

    const QRect content = option.rect.adjusted(horizontalPadding, 6, -horizontalPadding, -6);
    const int midY = content.center().y();
    paintBadge(p, row, palette, base,
               QRect(content.left(), content.top(), badgeWidth, content.height()));

    int x = content.left() + badgeWidth + stackSpacing;
    const QRect iconBox(x, midY - iconSize / 2, iconSize, iconSize);
    // The one source that may be left unset; the other three are called unchecked, and an empty
    // std::function throws.
    const QImage icon = sources_.icon ? sources_.icon(*item) : QImage();
    if (!icon.isNull())
        p.drawImage(QRectF(iconBox), icon);
    else
        SymbolIcons::paint(p, QRectF(iconBox).adjusted(2, 2, -2, -2), row.fallbackSymbol,
                           palette.secondary());
    x += iconSize + stackSpacing;

    // The trailing column is the row's mark's, drawn or not: the capsule of a choice under way
    // goes over it, and never over the end of the text (its "…").
    constexpr int markWidth = 12;
    // In a row 400 wide starting at 0 the icon is at 56 and the text at 80; content.right() is
    // 391, which leaves 291 for the text, so it ends at 371, ten pixels before the mark.
    const int textWidth = content.right() - x - (markWidth + stackSpacing);
    const bool hasTitle = row.title || row.imageTitle;
    // In a row 44 high the content runs from 6 to 37, so the title is centred on 14 and the time
    // and tag on 31. Without a title the second line moves to the middle of the row.
    const int titleMid = hasTitle ? content.top() + 8 : midY;
    const int subtitleMid = hasTitle ? content.bottom() - 6 : midY;

    if (row.imageTitle) {
        SymbolIcons::paint(p, QRectF(x, titleMid - 6, 12, 12), QStringLiteral("photo.fill"),
                           palette.accent());
        drawLine(p, pixelSized(base, 13, QFont::Medium), palette.primary(), *row.imageTitle, x + 16,
                 titleMid, textWidth - 16);
    } else if (row.title) {
        int titleX = x;
        if (row.color) {
            const DetectedColor& c = *row.color;
            p.setBrush(
                QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)));
            p.setPen(QPen(faded(palette.primary(), 0.2), 0.5));
            // The half-pixel outline adds a quarter on each side, so the dot covers exactly 10
            // pixels and leaves a gap of 4 before the title, whose width shrinks by the same 14.
            p.drawEllipse(QRectF(titleX + 0.25, titleMid - 4.75, 9.5, 9.5));
            titleX += 14;
        }
        const QColor color = row.highlighted ? palette.primary() : faded(palette.primary(), 0.9);
        drawLine(p, pixelSized(base, 13), color, *row.title, titleX, titleMid,
                 textWidth - (titleX - x));
    }

    int subX = x;
    if (row.relativeTime) {
        const QFont timeFont = pixelSized(base, 10);
        const QString time = drawLine(p, timeFont, palette.secondary(), *row.relativeTime, subX,
                                      subtitleMid, textWidth);
        // Measures the elided time, not the full one, so the tag follows what was really drawn.
        subX += QFontMetrics(timeFont).horizontalAdvance(time) + 4;
    }
    // A time that fills the line leaves no room, and the tag is then dropped. Otherwise the name
    // gives up 8 pixels for the capsule's padding, 4 on each side.
    if (row.tagName && subX < x + textWidth) {
        const QFont tagFont = pixelSized(base, 9, QFont::Medium);
        const QFontMetrics metrics(tagFont);
        const QString name =
            metrics.elidedText(*row.tagName, Qt::ElideRight, x + textWidth - subX - 8);
        const QRectF capsule(subX, subtitleMid - metrics.height() / 2.0 - 1,
                             metrics.horizontalAdvance(name) + 8, metrics.height() + 2);
        const QColor accent = option.palette.color(QPalette::Highlight);
        p.setPen(Qt::NoPen);
        p.setBrush(faded(accent, 0.12));
        p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        p.setFont(tagFont);
        p.setPen(accent);
        p.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, name);
    }

    const QRectF markBox(content.right() - 10, midY - 5, 10, 10);
    if (row.mark == SpotlightRowPresentation::Mark::missing)
        SymbolIcons::paint(p, markBox, QStringLiteral("exclamationmark.triangle.fill"),
                           QColor(255, 149, 0));
    else if (row.mark == SpotlightRowPresentation::Mark::star)
        SymbolIcons::paint(p, markBox, QStringLiteral("star.fill"), palette.favorite());
    p.restore();
}

} // namespace tandle
