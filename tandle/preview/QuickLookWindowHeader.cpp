/*
 * Builds the preview's header band and brings it up to date with the model. makeHeader creates the
 * widgets and connects their clicks to the model or to the window's actions; refreshHeader later
 * sets their texts, icons and visibility from the shown item, the palette and pieces_. The message
 * pill is made here too but belongs to the whole view, outside any of the header's layouts, so
 * placeMessage positions it by hand. makeHeader has to run first, since the other two use its
 * widgets unchecked.
 */
#include "tandle/preview/QuickLookWindowView.h"

#include "tandle/look/CapsulePill.h"
#include "tandle/look/Motion.h"
#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/preview/PreviewDateText.h"
#include "tandle/preview/PreviewLabels.h"
#include "tandle/preview/QuickLookFooter.h"
#include "tandle/preview/QuickLookViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The preview window's header band: its origin, the mode control or type pill, the toolbar.
namespace tandle {

namespace {

const QColor orange(255, 149, 0);

// Segments take no focus, so a click on one does not pull the keyboard away from the text editor.
QToolButton* segment(const QString& title) {
    auto* button = new QToolButton;
    button->setText(controlText(title));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QPushButton* toolbarButton(const QString& title) {
    auto* button = new QPushButton(controlText(title));
    button->setFocusPolicy(Qt::NoFocus);
    QFont caption = button->font();
    caption.setPixelSize(11);
    caption.setWeight(QFont::Medium);
    button->setFont(caption);
    return button;
}

} // namespace

// The header is returned without a parent; the caller must put it in a layout or give it one.
QWidget* QuickLookWindowView::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    iconTile_ = new QLabel;
    iconTile_->setFixedSize(20, 20);
    row->addWidget(iconTile_);
    // The labels go into these nested layouts before they have a parent; they get the header as
    // parent when addLayout joins the layouts to the row.
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    title_ = plainLabel();
    QFont titleFont = title_->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    star_ = new QLabel;
    star_->setFixedSize(9, 9);
    titleRow->addWidget(title_);
    titleRow->addWidget(star_);
    titleRow->addStretch();
    names->addLayout(titleRow);
    date_ = plainLabel();
    date_->setObjectName(QStringLiteral("itemDate"));
    QFont caption = date_->font();
    caption.setPixelSize(11);
    date_->setFont(caption);
    names->addWidget(date_);
    row->addLayout(names);
    // The stretch takes the spare width, which keeps the names on the left and everything added
    // after it on the right.
    row->addStretch();

    modeControl_ = new QWidget;
    modeControl_->setFixedWidth(170);
    auto* segments = new QHBoxLayout(modeControl_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    previewSegment_ = segment(QStringLiteral("Preview"));
    editSegment_ = segment(QStringLiteral("Edit"));
    segments->addWidget(previewSegment_);
    segments->addWidget(editSegment_);
    connect(previewSegment_, &QToolButton::clicked, this, [this] {
        model_.setEditMode(0);
        refresh();
    });
    connect(editSegment_, &QToolButton::clicked, this, [this] {
        model_.setEditMode(1);
        refresh();
    });
    row->addWidget(modeControl_);
    typePill_ = new CapsulePill;
    row->addWidget(typePill_);

    unsaved_ = new QLabel;
    unsaved_->setFixedSize(11, 11);
    unsaved_->setToolTip(QStringLiteral("Unsaved changes"));
    row->addWidget(unsaved_);
    // The message floats over the foot of the content band, clear of the header's controls,
    // as wide as it needs within the card and wrapped beyond that.
    message_ = new CapsulePill(this);
    message_->hide();
    message_->setReveal(0);
    // Drives the pill's fade: each step sets how much of it is revealed, from 0 to 1.
    messageReveal_ = std::make_unique<MotionValue>(
        message_,
        [this](double amount) {
            message_->setReveal(amount);
            // Hides the pill only when a fade-out has reached its end. A message arriving at
            // amount 0 has already set the target to 1, so the pill stays. The null check covers a
            // call made before messageReveal_ is assigned.
            if (amount <= 0 && messageReveal_ && messageReveal_->target() <= 0)
                message_->hide();
        },
        0.0);
    annotate_ = toolbarButton(QStringLiteral("Annotate…"));
    annotate_->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Annotate Image (⌘E)")));
    connect(annotate_, &QPushButton::clicked, this, [this] { annotateImage(); });
    row->addWidget(annotate_);
    copy_ = toolbarButton(QStringLiteral("Copy"));
    copy_->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Copy to clipboard (Return / ⌘C)")));
    connect(copy_, &QPushButton::clicked, this, [this] { copyCurrentItem(); });
    row->addWidget(copy_);
    close_ = new QToolButton;
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setIconSize(QSize(16, 16));
    // While a text is being edited this button cancels the edit; otherwise it closes the preview.
    connect(close_, &QToolButton::clicked, this, [this] { cancelOrClose(); });
    row->addWidget(close_);
    return header;
}

void QuickLookWindowView::placeMessage() {
    // The width left between the two side margins. If messageMargin were 10, a view 400 wide would
    // leave 380, and the text would wrap at 364. The 8 must match the paddingX that refreshHeader
    // gives the message's look.
    const int room = width() - 2 * messageMargin;
    message_->setWrapWidth(std::max(0, room - 2 * 8)); // less the pill's own padding
    // The pill is never larger than the room or the view's height; the lower limit of 0 covers a
    // view narrower than its margins.
    const QSize size = message_->sizeHint().boundedTo(QSize(std::max(room, 0), height()));
    message_->resize(size);
    // Just above the footer, or the card's foot while the footer is not laid out yet.
    const int foot = footer_ && footer_->isVisible() && footer_->height() > 0
                         ? footer_->mapTo(this, QPoint(0, 0)).y()
                         : height();
    // Centred across the view, with its bottom one margin above the foot: for a foot at 300, a
    // height of 24 and a margin of 10, the top is at 266. In a very low view it stops at 0.
    // Raising it keeps the bands from covering it.
    message_->move((width() - size.width()) / 2, std::max(0, foot - messageMargin - size.height()));
    message_->raise();
}

void QuickLookWindowView::refreshHeader(const ThemePalette& colours) {
    // Requires a shown item: the optional is dereferenced without a check.
    const ClipboardItem& item = *model_.item.get();
    const QColor primary = colours.primary();
    const QColor secondary = colours.secondary();
    const qreal ratio = devicePixelRatioF();

    // The pixmap is sized in device pixels but painted in logical ones: at ratio 2 it holds 40 by
    // 40 pixels while the drawing still runs from 0 to 20.
    QPixmap tile(QSize(20, 20) * ratio);
    tile.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, so it is cleared before painting.
    tile.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the tile before the
        // label takes it.
        QPainter painter(&tile);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The inset of 0.4 is half the 0.8 pen, so the outline reaches exactly from 0 to 20 and is
        // not clipped.
        const QRectF frame(0.4, 0.4, 19.2, 19.2);
        painter.setBrush(withOpacity(primary, 0.04));
        painter.setPen(QPen(withOpacity(primary, 0.15), 0.8));
        painter.drawRoundedRect(frame, 5, 5);
        QImage appIcon;
        if (item.sourceBundleID && services_.appIcon)
            appIcon = services_.appIcon(*item.sourceBundleID);
        if (!appIcon.isNull()) {
            // Fits the icon into 14 by 14 without distorting it: a 128 by 64 icon becomes 14 by 7,
            // and is then centred on the tile.
            const QSizeF fitted =
                QSizeF(appIcon.size()).scaled(QSizeF(14, 14), Qt::KeepAspectRatio);
            QRectF target(QPointF(), fitted);
            target.moveCenter(frame.center());
            painter.drawImage(target, appIcon);
        } else {
            // An item without a source compares unequal here and gets the clipboard symbol.
            const bool screenshot = item.sourceBundleID == "com.apple.screencapture";
            SymbolIcons::paint(painter, QRectF(4.5, 4.5, 11, 11),
                               screenshot ? QStringLiteral("camera.viewfinder")
                                          : QStringLiteral("doc.on.clipboard"),
                               secondary);
        }
    }
    iconTile_->setPixmap(tile);
    // Names the symbol that stands in for an icon, and is set even when the application's own icon
    // was painted.
    iconTile_->setProperty("symbol", item.sourceBundleID == "com.apple.screencapture"
                                         ? QStringLiteral("camera.viewfinder")
                                         : QStringLiteral("doc.on.clipboard"));
    title_->setText(quickLookSourceAppName(model_.item.get()));
    ink(title_, primary);
    star_->setVisible(item.isFavorite);
    star_->setPixmap(
        SymbolIcons::pixmap(QStringLiteral("star.fill"), 9, QColor(255, 204, 0), ratio));
    date_->setText(abbreviatedDateTime(item.createdAt));
    ink(date_, secondary);

    modeControl_->setVisible(pieces_.modeControl);
    const bool editing = model_.isEditing.get();
    // A click flips a checkable button by itself, so clicking Preview while it is checked would
    // uncheck it. Setting both from the model leaves exactly one checked.
    previewSegment_->setChecked(!editing);
    editSegment_->setChecked(editing);
    previewSegment_->setIcon(SymbolIcons::icon(QStringLiteral("eye"), primary, 12));
    editSegment_->setIcon(SymbolIcons::icon(QStringLiteral("pencil"), primary, 12));
    typePill_->setVisible(pieces_.typePill.has_value());
    if (pieces_.typePill) {
        CapsulePill::Look look;
        look.foreground = secondary;
        look.fill = withOpacity(primary, 0.06);
        look.border = withOpacity(primary, 0.10);
        look.medium = true;
        look.paddingX = 8;
        look.paddingY = 3;
        typePill_->setLook(look);
        typePill_->setContent(QString(), *pieces_.typePill);
    }

    unsaved_->setVisible(pieces_.unsavedMark);
    if (pieces_.unsavedMark) {
        // A solid disc 7 wide inside a faint one 11 wide; the offset of 2 is half the difference,
        // which centres it.
        QPixmap dot(QSize(11, 11) * ratio);
        dot.setDevicePixelRatio(ratio);
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(orange, 0.3));
        painter.drawEllipse(QRectF(0, 0, 11, 11));
        painter.setBrush(orange);
        painter.drawEllipse(QRectF(2, 2, 7, 7));
        // The painter is still in scope, so it must be ended before the pixmap is handed over.
        painter.end();
        unsaved_->setPixmap(dot);
    }
    const std::optional<QString>& message = model_.message().get();
    if (message) {
        // The pill has to be visible before its reveal is animated. On the way out it stays
        // visible until the callback in makeHeader sees the fade finish.
        message_->setVisible(true);
        messageReveal_->animateTo(1, motions::previewMessage());
    } else if (message_->isVisible()) {
        messageReveal_->animateTo(0, motions::previewMessage()); // hidden once faded
    }
    // Look and text change only when there is a message, so a fading pill keeps its last words.
    if (message) {
        CapsulePill::Look look;
        look.foreground = colours.accent();
        look.fill = withOpacity(colours.accent(), 0.15);
        look.medium = true;
        look.paddingX = 8;
        look.paddingY = 3;
        message_->setLook(look);
        message_->setContent(QString(), *message);
        placeMessage();
        // Once the bands are laid out for what this refresh changed.
        QTimer::singleShot(0, this, [this] {
            // The pill may have been hidden before this queued call runs. The call is dropped if
            // the view is destroyed first.
            if (message_->isVisible())
                placeMessage();
        });
    }
    annotate_->setVisible(pieces_.annotateButton);
    annotate_->setIcon(
        SymbolIcons::icon(QStringLiteral("pencil.tip.crop.circle"), colours.accent(), 12));
    copy_->setVisible(pieces_.copyButton);
    copy_->setIcon(SymbolIcons::icon(QStringLiteral("doc.on.doc"), colours.accent(), 12));
    close_->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), secondary, 16));
    // The tip follows what cancelOrClose will do: close the preview, cancel the edit, or in direct
    // edit mode leave without saving.
    QString closeTip = QStringLiteral("Close Preview (Space / Esc / ⌘W)");
    if (editing)
        closeTip = model_.isDirectEditMode.get() ? QStringLiteral("Close without saving (Esc / ⌘W)")
                                                 : QStringLiteral("Cancel editing (Esc)");
    close_->setToolTip(KeyGlyphs::linuxText(closeTip));
}

} // namespace tandle
