/*
 * Builds the cell of one clipboard item, as a list row or a card of fixed size, from labels and
 * layouts over a painted background. The constructor adds the header, then the content, then
 * whatever a service puts below, and ends with syncHeader, which decides what the header shows.
 * Later changes come through setFlags, which runs syncHeader again and schedules a repaint;
 * paintEvent takes its fill and border from the same flags. Hover, clicks and menu requests go out
 * through callbacks, and the event handlers do not change the flags themselves.
 */
#include "tandle/dock/SidePanelCell.h"

#include "core/text/SmartDetector.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/LineLimitedLabel.h"
#include "tandle/system/AsyncThumbnailView.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace tandle {

namespace {

QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal, bool monospaced = false) {
    QFont f = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// The symbol is rendered for the parent's pixel ratio to stay sharp on a dense screen, while the
// label's fixed size is in logical pixels.
QLabel* symbolLabel(const QString& symbol, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcons::pixmap(symbol, size, color, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// The colour's swatch: a circle in the colour at its own alpha, ringed in a row.
class Swatch : public QWidget {
public:
    Swatch(QColor color, int size, bool ring, QColor ringColor, QWidget* parent)
        : QWidget(parent), color_(color), ring_(ring), ringColor_(ringColor) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(ring_ ? QPen(ringColor_, 1) : Qt::NoPen);
        p.setBrush(color_);
        // Moved in by half a pixel, so the ring, one pixel wide, lies wholly inside the widget.
        // The same inset applies without a ring.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor color_;
    bool ring_;
    QColor ringColor_;
};

// The least height, in pixels, to which a card's picture may shrink; buildContent sets it.
constexpr int minimumCardPicture = 24;

// The label's text colour through its palette: the same ink as a "color" style sheet, without
// the style object and polish that each widget's own sheet brings.
void setTextColor(QLabel& label, const QColor& color) {
    // Changes a copy of the label's palette and sets it back, so the other colour roles stay.
    // QLabel draws plain text in WindowText.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace

// The steps depend on their order: the builders read the form, theme and services set in the
// initialiser list, the layout shows its parts in the order they are added, and syncHeader needs
// the labels buildHeader has made. `services` is held by reference and must outlive the cell.
SidePanelCell::SidePanelCell(SidePanelCellForm form, const ClipboardItem& item,
                             SidePanelCellFlags flags, QString theme, bool showTimestamps,
                             SidePanelCellServices& services, SidePanelCellActions actions,
                             QWidget* parent)
    : QWidget(parent), form_(form), item_(item), flags_(std::move(flags)), theme_(std::move(theme)),
      showTimestamps_(showTimestamps), services_(services), actions_(std::move(actions)) {
    setObjectName(form == SidePanelCellForm::row ? QStringLiteral("dockRow")
                                                 : QStringLiteral("dockCard"));
    setAttribute(Qt::WA_Hover);
    const bool row = form == SidePanelCellForm::row;
    auto* column = new QVBoxLayout(this);
    const int padding = row ? 10 : 8;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(row ? 6 : 5);
    buildHeader(*column);
    buildContent(*column);
    // Optional hook for further lines. It runs after the content, so what it adds stands below,
    // and before a card's stretch.
    if (services_.addBelowContent)
        services_.addBelowContent(*column, item_);
    // A row takes its height from its content. A card keeps cardSize, and the stretch takes up
    // spare height so that its lines stay at the top.
    if (row) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    } else {
        setFixedSize(cardSize);
        column->addStretch(1);
    }
    syncHeader();
}

// Lays out, from the left, the selection mark, the badge, the icon, the source name, the time, a
// stretch and the star. The mark, badge and star are made for every cell, because syncHeader
// switches them on and off and does not test them for null.
void SidePanelCell::buildHeader(QBoxLayout& column) {
    const bool row = form_ == SidePanelCellForm::row;
    const ThemePalette palette = ThemePalette::forSetting(theme_);
    auto* header = new QHBoxLayout;
    header->setSpacing(row ? 6 : 5);
    mark_ = new QLabel(this);
    header->addWidget(mark_);
    badge_ = new QLabel(this);
    badge_->setObjectName(QStringLiteral("shortcutBadge"));
    badge_->setFont(pixelFont(row ? 10 : 9, QFont::Bold, true));
    badge_->setText(sidePanelShortcutText(flags_.positionNumber));
    header->addWidget(badge_);
    // Without an application icon the name follows the badge at once: no blank gap.
    const QImage image = services_.appIcon ? services_.appIcon(item_) : QImage();
    // The image is null both when there is no icon service and when the service has no icon for
    // this item.
    if (!image.isNull()) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("sourceIcon"));
        icon->setFixedSize(12, 12);
        icon->setPixmap(QPixmap::fromImage(image).scaled(12, 12, Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
        header->addWidget(icon);
    }
    source_ = new QLabel(sidePanelSourceName(item_), this);
    source_->setFont(pixelFont(row ? 11 : 10, QFont::DemiBold));
    // A long source name wraps in a row and stays on one line in a card.
    source_->setWordWrap(row);
    setTextColor(*source_, palette.primary());
    // In a row the name takes no stretch, so the time stands right behind it; in a card the name
    // shares the spare width.
    header->addWidget(source_, row ? 0 : 1);
    // Cards never get a time label, and rows only with timestamps turned on; refreshTime therefore
    // tests `time_`.
    if (row && showTimestamps_ && services_.timeText) {
        time_ = new QLabel(services_.timeText(item_), this);
        time_->setFont(pixelFont(10));
        setTextColor(*time_, palette.secondary());
        header->addWidget(time_);
    }
    header->addStretch(1);
    // The hover buttons come in before the star when the cell is first hovered.
    star_ = symbolLabel(QStringLiteral("star.fill"), row ? 10 : 9, palette.favorite(), this);
    star_->setObjectName(QStringLiteral("favoriteStar"));
    header->addWidget(star_);
    // Kept because buildHoverButtons inserts into this layout later and headerTrailingFrame reads
    // its geometry.
    header_ = header;
    column.addLayout(header);
}

// QRect::right() is the last pixel inside, one less than the edge, hence the + 1. A header at x =
// 10 and 200 wide has right() = 209, so a side of 16 starts at 194 and ends on 209. The geometry
// means something only once the layout has run.
QRect SidePanelCell::headerTrailingFrame(int side) const {
    const QRect line = header_->geometry();
    return {line.right() + 1 - side, line.center().y() - side / 2 + 1, side, side};
}

void SidePanelCell::buildHoverButtons() {
    // Built on the first hover, not with the cell: most cells are never hovered, and each
    // button's own style sheet costs a style object and its polish.
    const bool row = form_ == SidePanelCellForm::row;
    // syncHeader calls this only while `hoverButtons_` is null, so each cell builds the set at
    // most once and afterwards shows or hides it.
    const ThemePalette palette = ThemePalette::forSetting(theme_);
    hoverButtons_ = new QWidget(this);
    hoverButtons_->setObjectName(QStringLiteral("hoverButtons"));
    auto* buttons = new QHBoxLayout(hoverButtons_);
    // The container adds no margins of its own, so the buttons sit in the header line like its
    // other parts.
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(row ? 4 : 3);
    QToolButton* favorite = hoverButton(
        item_.isFavorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
        item_.isFavorite ? palette.favorite() : palette.secondary(), actions_.toggleFavorite);
    favorite->setObjectName(QStringLiteral("favoriteButton"));
    buttons->addWidget(favorite);
    buttons->addWidget(hoverButton(QStringLiteral("eye"), palette.secondary(), actions_.preview));
    QToolButton* trash = hoverButton(QStringLiteral("trash"), palette.secondary(), actions_.remove);
    trash->setObjectName(QStringLiteral("deleteButton"));
    buttons->addWidget(trash);
    // Inserting at the star's index puts the buttons just before it, after the stretch, so they
    // keep to the trailing end.
    header_->insertWidget(header_->indexOf(star_), hoverButtons_);
}

// The button starts as a child of the cell. Adding it to the layout of `hoverButtons_` moves it
// under that widget, which is why hiding the container hides all three.
QToolButton* SidePanelCell::hoverButton(const QString& symbol, const QColor& color,
                                        const std::function<void()>& action) {
    const int size = form_ == SidePanelCellForm::row ? 11 : 10;
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(SymbolIcons::icon(symbol, color, size));
    button->setIconSize(QSize(size, size));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // The callback is copied into the connection, as `action` is a reference that need not last
    // until the click. An empty one makes the click do nothing.
    connect(button, &QToolButton::clicked, this, [action] {
        if (action)
            action();
    });
    return button;
}

// Collects what is known of the item, lets sidePanelContent choose one form of content, and builds
// the widgets for that form. The forms that show text go through contentText and keep the label in
// `text_`.
void SidePanelCell::buildContent(QBoxLayout& column) {
    const bool row = form_ == SidePanelCellForm::row;
    const ThemePalette palette = ThemePalette::forSetting(theme_);
    const std::optional<std::filesystem::path> image =
        services_.imageURL ? services_.imageURL(item_) : std::nullopt;
    const std::optional<DetectedColor> color =
        item_.text ? SmartDetector::detectColor(*item_.text) : std::nullopt;
    // Must be set before contentText is called, which reads it to choose the text and the number
    // of lines.
    content_ = sidePanelContent(item_, image.has_value(), color);
    switch (content_) {
    case SidePanelContent::none:
        return;
    // `image` is dereferenced without a test, so sidePanelContent must answer thumbnail only when
    // it was told that there is an image. The colour line relies on `color` in the same way.
    case SidePanelContent::thumbnail: {
        auto* thumbnail =
            new AsyncThumbnailView(QString::fromStdString(image->string()), row ? 100 : 60,
                                   services_.executor, services_.thumbnails, this);
        thumbnail->setObjectName(QStringLiteral("thumbnail"));
        if (!row) {
            // A card has a fixed height: its picture gives way to the lines below it (an
            // action chip, a tag) rather than lie under them.
            thumbnail->setMinimumHeight(minimumCardPicture);
            // Preferred lets the layout press the picture below its wanted height, down to the
            // minimum just set; a fixed policy would not give way.
            thumbnail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
        column.addWidget(thumbnail);
        return;
    }
    case SidePanelContent::colorLine: {
        auto* line = new QHBoxLayout;
        line->setSpacing(row ? 6 : 4);
        QColor swatch =
            QColor::fromRgbF(float(color->red), float(color->green), float(color->blue));
        swatch.setAlphaF(float(color->alpha));
        auto* circle = new Swatch(swatch, row ? 16 : 14, row, faded(palette.primary(), 0.2), this);
        circle->setObjectName(QStringLiteral("swatch"));
        line->addWidget(circle);
        // Colour text is monospaced in both forms, at 12 pixels and medium weight in a row, 10 and
        // normal in a card.
        text_ = contentText(pixelFont(row ? 12 : 10, row ? QFont::Medium : QFont::Normal, true));
        line->addWidget(text_, 1);
        column.addLayout(line);
        return;
    }
    case SidePanelContent::plainText:
        text_ = contentText(pixelFont(row ? 12 : 11));
        column.addWidget(text_);
        return;
    case SidePanelContent::fileLabel: {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(symbolLabel(sidePanelFileSymbol(item_), 12, palette.secondary(), this));
        text_ = contentText(pixelFont(11));
        line->addWidget(text_, 1);
        column.addLayout(line);
        return;
    }
    }
}

// Makes the label for the current `content_`: the file text for a file, the item's own text for
// the rest, empty if there is none. The caller adds it to a layout.
LineLimitedLabel* SidePanelCell::contentText(const QFont& font) {
    // Lines beyond the limit are cut, the last one shown ending with "…".
    const QString text = content_ == SidePanelContent::fileLabel
                             ? sidePanelFileText(item_)
                             : QString::fromStdString(item_.text.value_or(""));
    // A file's text gets two lines in both forms; for other content the limit depends on the form.
    const int lines =
        content_ == SidePanelContent::fileLabel ? 2 : sidePanelTextLines(form_, content_);
    auto* label = new LineLimitedLabel(lines, this);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // The font first: the text is laid out anew for each, the text then once.
    label->setFont(font);
    label->setFullText(text);
    label->setObjectName(QStringLiteral("contentText"));
    label->setProperty("maxLines", lines);
    return label;
}

// Compares and copies the five fields that may change while the cell stands. Equal flags return at
// once, so an owner can call this for every cell without causing relayout or repaints.
void SidePanelCell::setFlags(const SidePanelCellFlags& flags) {
    if (flags.staged == flags_.staged && flags.selected == flags_.selected &&
        flags.hovered == flags_.hovered && flags.isSelecting == flags_.isSelecting &&
        flags.positionNumber == flags_.positionNumber)
        return;
    flags_.staged = flags.staged;
    flags_.selected = flags.selected;
    flags_.hovered = flags.hovered;
    flags_.isSelecting = flags.isSelecting;
    flags_.positionNumber = flags.positionNumber;
    // Both calls are needed: syncHeader updates the child labels, while the fill and border are
    // drawn by the cell itself and change only with a repaint.
    syncHeader();
    update();
}

// Brings the header into line with `flags_`. lead() gives one answer for the leading end and
// trailing() one for the other, so the mark never shows together with the badge, nor the star
// together with the hover buttons.
void SidePanelCell::syncHeader() {
    const bool row = form_ == SidePanelCellForm::row;
    const ThemePalette palette = ThemePalette::forSetting(theme_);
    const SidePanelLead shownLead = lead();
    mark_->setVisible(shownLead == SidePanelLead::stagedMark ||
                      shownLead == SidePanelLead::unstagedMark);
    // isVisibleTo asks whether the mark would show if the cell did. Plain isVisible is false while
    // the cell itself is not yet shown, as during the constructor, and the mark would then get no
    // picture.
    if (mark_->isVisibleTo(this)) {
        const bool staged = shownLead == SidePanelLead::stagedMark;
        const int size = row ? 13 : 11;
        mark_->setPixmap(SymbolIcons::pixmap(
            staged ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), size,
            staged ? palette.accent() : palette.secondary(), devicePixelRatioF()));
        mark_->setFixedSize(size, size);
    }
    badge_->setVisible(shownLead == SidePanelLead::shortcutBadge);
    // Refreshed even while the badge is hidden, so the number is right when it comes back.
    badge_->setText(sidePanelShortcutText(flags_.positionNumber));
    const QColor ink = flags_.selected ? palette.accent() : palette.secondary();
    const QColor fill =
        flags_.selected ? faded(palette.accent(), 0.2) : faded(palette.primary(), 0.06);
    const QString badgeSheet = QStringLiteral("color: %1; background: %2; border-radius: 3px; "
                                              "padding: 1px %3px;")
                                   .arg(styleSheetColor(ink), styleSheetColor(fill))
                                   .arg(row ? 4 : 3);
    // A new sheet polishes the label again: only when its colours change.
    if (badge_->styleSheet() != badgeSheet)
        badge_->setStyleSheet(badgeSheet);
    const SidePanelTrailing end = trailing();
    // This is where the buttons are first built; for a cell that has never needed them the pointer
    // stays null, hence the test that follows.
    if (end == SidePanelTrailing::hoverButtons && !hoverButtons_)
        buildHoverButtons();
    if (hoverButtons_)
        hoverButtons_->setVisible(end == SidePanelTrailing::hoverButtons);
    star_->setVisible(end == SidePanelTrailing::favoriteStar);
}

// Worked out from the flags at each repaint, like the border below, so there is no stored colour
// to keep up to date.
QColor SidePanelCell::fillColor() const {
    return sidePanelFill(form_, flags_, ThemePalette::forSetting(theme_));
}

SidePanelStroke SidePanelCell::border() const {
    return sidePanelBorder(form_, flags_, ThemePalette::forSetting(theme_));
}

void SidePanelCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SidePanelStroke stroke = border();
    QRectF frame = QRectF(rect());
    // The fill is drawn without a pen and over the whole rectangle; the border follows as a second
    // outline, because its frame is set in from the edge.
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawRoundedRect(frame, 8, 8);
    // A row strokes inside its outline; a card centres the stroke on it.
    if (form_ == SidePanelCellForm::row)
        frame = frame.adjusted(stroke.width / 2, stroke.width / 2, -stroke.width / 2,
                               -stroke.width / 2);
    else
        frame = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(stroke.color, stroke.width));
    // Without this the brush of the fill would still be active and the outline would paint the
    // inside a second time.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 8, 8);
}

// Only reports the pointer. The cell's look does not change here; that waits until the hovered
// flag comes in through setFlags.
void SidePanelCell::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (actions_.hover)
        actions_.hover(true);
}

void SidePanelCell::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (actions_.hover)
        actions_.hover(false);
}

// Asks for the time text again, so that a relative time can move on without rebuilding the cell.
// Does nothing for a cell that has no time label.
void SidePanelCell::refreshTime() {
    if (time_ && services_.timeText)
        time_->setText(services_.timeText(item_));
}

void SidePanelCell::mousePressEvent(QMouseEvent* event) {
    // Taken, so that the release comes back here.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    // The base class ignores the press, so other buttons pass on to the parent widget.
    QWidget::mousePressEvent(event);
}

// The release must fall inside the cell, so pressing and then dragging out cancels the click.
void SidePanelCell::mouseReleaseEvent(QMouseEvent* event) {
    // A single click selects and acts; the buttons inside the cell take their own clicks.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        actions_.tap) {
        // The event is accepted before the callback runs, and neither it nor the cell is used
        // afterwards.
        event->accept();
        actions_.tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SidePanelCell::contextMenuEvent(QContextMenuEvent* event) {
    // Without a callback the base class ignores the event, and the parent widget gets the chance
    // to show a menu of its own.
    if (actions_.contextMenu) {
        actions_.contextMenu(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

} // namespace tandle
