/*
 * Paints one row of the compact list by hand, without child widgets, and passes clicks and menu
 * requests on. paintEvent works from both ends: the badge moves the left edge in, the Return glyph
 * and the star move the right edge in, and paintContent fills what remains according to the item's
 * kind. The row's data sits in `fields_` and the pointer's state in `hovered_`; a change to either
 * schedules a repaint that reads them afresh. The theme, image paths and menu come from the model,
 * which is held by reference and must outlive the row.
 */
#include "tandle/compact/InlineRowView.h"

#include "core/store/HistoryStore.h"
#include "tandle/compact/InlineCaretModel.h"
#include "tandle/compact/InlineRowStyle.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/presentation/ChoiceMark.h"
#include "tandle/presentation/MenuEntry.h"
#include "tandle/system/ThumbnailViewSource.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QUrl>

namespace tandle {

namespace {

using namespace inline_row;

QFont mono(double pixels, QFont::Weight weight) {
    return pixelSized(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixels, weight);
}

} // namespace

InlineRowView::InlineRowView(InlineCaretModel& model, ThumbnailViewSource& thumbnails,
                             Fields fields, QWidget* parent)
    : QWidget(parent), model_(model), thumbnails_(thumbnails), fields_(std::move(fields)) {
    setObjectName(QStringLiteral("inlineRow"));
    setAttribute(Qt::WA_Hover);
    // A click on the row leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Needs `fields_` already set, because sizeHint reads the item's kind from it.
    setFixedHeight(sizeHint().height());
}

// Schedules a repaint and nothing more; the height stays the one the constructor fixed.
void InlineRowView::setFields(Fields fields) {
    fields_ = std::move(fields);
    update();
}

QSize InlineRowView::sizeHint() const {
    // The image row holds a 22-point thumbnail; the others a line of 13-point text.
    const int content = fields_.item.kind == ItemKind::image ? 22 : 17;
    // An image row comes to 22 + 10 = 32 pixels, the others to 17 + 10 = 27. The width is just a
    // hint, since the size policy lets the row expand.
    return {300, content + 2 * verticalInset};
}

// The Return glyph with its inset and the spacing before it; the mark of a choice under way
// fits in it.
constexpr double returnColumn = 2 + 11 + spacing;
// The column is 21 pixels wide. paintEvent keeps the content out of it, so a mark that is larger
// would cover the end of the text; the build stops instead.
static_assert(ChoiceMark::squareSide < returnColumn);

// Centred vertically against the inset edge: side 16 in a row of 300 by 32 gives x = 276 and y =
// 8.
QRect InlineRowView::trailingFrame(int side) const {
    return {width() - horizontalInset - side, (height() - side) / 2, side, side};
}

// Worked out on each call, so a changed theme setting shows at the next repaint.
ThemePalette InlineRowView::themePalette() const {
    return ThemePalette::forSetting(model_.appTheme(), palette());
}

void InlineRowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemePalette palette = themePalette();
    const RowLook look =
        rowLook(fields_.item, fields_.isSelected, fields_.isStaged, hovered_, palette);
    // A pen draws half its width on either side of the path, so the frame moves in by that half,
    // 0.6 for a width of 1.2, and the edge is not clipped by the widget.
    const QRectF frame = QRectF(rect()).adjusted(look.borderWidth / 2, look.borderWidth / 2,
                                                 -look.borderWidth / 2, -look.borderWidth / 2);
    p.setPen(look.border.alpha() > 0 ? QPen(look.border, look.borderWidth) : Qt::NoPen);
    p.setBrush(look.background);
    p.drawRoundedRect(frame, cornerRadius, cornerRadius);

    double x = horizontalInset;
    // paintBadge returns its own right edge, as the badge's width depends on its text.
    x = paintBadge(p, palette, x) + spacing;
    double right = width() - horizontalInset;
    const double mid = height() / 2.0;
    // `right` is the edge still free. Each mark is drawn against it and then moves it left, so the
    // order of these blocks is the order on screen, from the right.
    if (showsReturnGlyph(fields_.isSelected, fields_.isStaged)) {
        right -= 2;
        SymbolIcons::paint(p, QRectF(right - 11, mid - 5.5, 11, 11), QStringLiteral("return"),
                           palette.accent());
        right -= 11 + spacing;
    }
    if (fields_.item.isFavorite) {
        SymbolIcons::paint(p, QRectF(right - 9, mid - 4.5, 9, 9), QStringLiteral("star.fill"),
                           palette.favorite());
        right -= 9 + spacing;
    }
    // Every row's content ends where the highlighted row's does, before its Return glyph: the
    // spinner of a choice under way covers that end of a row (a star too), never the end of a
    // text, its "…"; and the text keeps its end as the highlight comes and goes.
    right = std::min(right, width() - horizontalInset - returnColumn);
    // In a row 300 pixels wide the content ends at 271, or at 254 when the row is both highlighted
    // and a favourite. In a very narrow row the width stops at zero and does not turn negative.
    paintContent(p, palette, QRectF(x, 0, std::max(0.0, right - x), height()));
}

// Draws a filled circle for a staging position and a rounded box for the rest, and returns the x
// where the badge ends, without spacing.
double InlineRowView::paintBadge(QPainter& p, const ThemePalette& palette, double x) {
    const Badge b = badge(fields_.index, fields_.stagingPosition);
    const double mid = height() / 2.0;
    if (b.isStagingNumber) {
        const QRectF circle(x, mid - 8.5, 17, 17);
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accent());
        p.drawEllipse(circle);
        p.setFont(pixelSized(font(), 9.5, QFont::Bold));
        p.setPen(Qt::white);
        p.drawText(circle, Qt::AlignCenter, b.text);
        return x + 17;
    }
    const QFont f = mono(b.isShortcut ? 11 : 10, QFont::DemiBold);
    const double textWidth = QFontMetricsF(f).horizontalAdvance(b.text);
    // The minimum gives short labels one common box, 30 pixels for a shortcut and 22 for a plain
    // number, so the content after them lines up. A longer text widens its box.
    const double width = std::max(textWidth, b.isShortcut ? 24.0 : 16.0) + 6;
    const QRectF box(x, mid - 8, width, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(fields_.isSelected ? faded(palette.accent(), 0.18) : faded(palette.primary(), 0.04));
    p.drawRoundedRect(box, 3, 3);
    p.setFont(f);
    p.setPen(fields_.isSelected ? palette.accent() : palette.secondary());
    p.drawText(box, Qt::AlignCenter, b.text);
    return x + width;
}

// Draws within `area`, with one branch per kind. Text and image return early, so the end of the
// method serves the remaining items as files.
void InlineRowView::paintContent(QPainter& p, const ThemePalette& palette, QRectF area) {
    const ClipboardItem& item = fields_.item;
    const double mid = area.center().y();
    double x = area.left();
    const QFont body = pixelSized(font(), 13);
    if (item.kind == ItemKind::text) {
        // A colour comes before a link, so a text gets one mark at most, and the link is looked
        // for only when there is no colour.
        if (const std::optional<QColor> color = swatchColor(item)) {
            p.setPen(QPen(faded(palette.primary(), 0.25), 0.5));
            p.setBrush(*color);
            p.drawEllipse(QRectF(x, mid - 6, 12, 12));
            x += 12 + 6;
        } else if (hasLink(item)) {
            SymbolIcons::paint(p, QRectF(x, mid - 5.5, 11, 11), QStringLiteral("link"),
                               palette.accent());
            x += 11 + 6;
        }
        p.setFont(body);
        p.setPen(palette.primary());
        const QRectF textArea(x, area.top(), std::max(0.0, area.right() - x), area.height());
        // Two limits apply: previewText caps the characters, then the elision fits the result to
        // the pixels left after the mark.
        p.drawText(
            textArea, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(body).elidedText(previewText(item), Qt::ElideRight, textArea.width()));
        return;
    }
    if (item.kind == ItemKind::image) {
        const QRectF thumb(x, mid - 11, 38, 22);
        // There may be no path, and the thumbnail may not be loaded yet. Both give a null pixmap
        // and so the placeholder below; the repaint after loading comes through here again.
        const std::optional<std::filesystem::path> file = model_.store().imageURL(item);
        const QPixmap image =
            file
                ? thumbnails_.thumbnail(QUrl::fromLocalFile(QString::fromStdString(file->string())),
                                        int(thumb.height()))
                : QPixmap();
        QPainterPath clip;
        clip.addRoundedRect(thumb, 3, 3);
        if (!image.isNull()) {
            // The picture is scaled to fit 38 by 22 with its proportions kept: a square one
            // becomes 22 by 22 at the left edge.
            const QSizeF fitted = QSizeF(image.size()).scaled(thumb.size(), Qt::KeepAspectRatio);
            const QRectF target(thumb.left(), mid - fitted.height() / 2, fitted.width(),
                                fitted.height());
            // The clip must end with the picture, or it would cut off the label and pixel size
            // drawn later.
            p.save();
            p.setClipPath(clip);
            p.drawPixmap(target, image, QRectF(image.rect()));
            p.restore();
            p.setPen(QPen(faded(palette.primary(), 0.15), 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(target, 3, 3);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(faded(palette.primary(), 0.06));
            p.drawPath(clip);
            SymbolIcons::paint(p, QRectF(thumb.center().x() - 5.5, mid - 5.5, 11, 11),
                               QStringLiteral("photo"), palette.secondary());
        }
        // Steps over the full slot whatever the picture's own width, so labels line up from one
        // image row to the next.
        x += 38 + 8;
        p.setFont(body);
        p.setPen(palette.primary());
        const QString label = imageLabel(item);
        p.drawText(QRectF(x, area.top(), area.right() - x, area.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label);
        x += QFontMetricsF(body).horizontalAdvance(label) + 8;
        if (item.imagePixelSize && !item.imagePixelSize->empty()) {
            p.setFont(mono(10, QFont::Normal));
            p.setPen(palette.secondary());
            p.drawText(QRectF(x, area.top(), std::max(0.0, area.right() - x), area.height()),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromStdString(*item.imagePixelSize));
        }
        return;
    }
    SymbolIcons::paint(p, QRectF(x, mid - 6, 12, 12), fileSymbol(item), palette.secondary());
    x += 12 + 6;
    const QString size = fileSizeText(item);
    double right = area.right();
    // The size is placed first, at the right end, so the name is elided to the space left and
    // never runs under it.
    if (!size.isEmpty()) {
        const QFont small = pixelSized(font(), 10);
        const double w = QFontMetricsF(small).horizontalAdvance(size);
        p.setFont(small);
        p.setPen(palette.secondary());
        p.drawText(QRectF(right - w, area.top(), w, area.height()), Qt::AlignVCenter, size);
        right -= w + 6;
    }
    p.setFont(body);
    p.setPen(palette.primary());
    const QRectF nameArea(x, area.top(), std::max(0.0, right - x), area.height());
    p.drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(body).elidedText(fileLabel(item), Qt::ElideRight, nameArea.width()));
}

void InlineRowView::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void InlineRowView::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

// Acts on the press, without waiting for the release. The handler gets a reference into `fields_`,
// valid only as long as this row keeps them, and nothing of the row is used after the call. Other
// buttons, or a missing handler, go to the base class.
void InlineRowView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onTap) {
        onTap(fields_.item);
        return;
    }
    QWidget::mousePressEvent(event);
}

// The menu is built anew for each request from the current item. It has no parent, so the
// unique_ptr owns it, and exec returns once the menu has closed.
void InlineRowView::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(buildMenu(model_.rowMenu(fields_.item), nullptr));
    menu->exec(event->globalPos());
}

} // namespace tandle
