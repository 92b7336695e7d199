#include "tandle/preview/QuickLookWindowView.h"

#include "tandle/links/WebMetadataCardLook.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/Workspace.h"
#include "tandle/preview/QuickLookContentView.h"
#include "tandle/preview/QuickLookFooter.h"
#include "tandle/preview/QuickLookKeyMap.h"
#include "tandle/preview/QuickLookViewModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace tandle {

namespace {

enum Band { emptyBand, itemBand };

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

const QColor orange(255, 149, 0);

QLabel* plainLabel() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    return label;
}

void ink(QWidget* widget, const QColor& colour) {
    QPalette shade = widget->palette();
    shade.setColor(QPalette::WindowText, colour);
    shade.setColor(QPalette::ButtonText, colour);
    widget->setPalette(shade);
}

QToolButton* segment(const QString& title) {
    auto* button = new QToolButton;
    button->setText(title);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QPushButton* toolbarButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setFocusPolicy(Qt::NoFocus);
    QFont caption = button->font();
    caption.setPixelSize(11);
    caption.setWeight(QFont::Medium);
    button->setFont(caption);
    return button;
}

// The abbreviated date and the time, as the user's locale writes them.
QString dateText(Date date) {
    const QDateTime when =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.secondsSince1970 * 1000));
    const QLocale locale;
    return locale.toString(when.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
           locale.toString(when.time(), QLocale::ShortFormat);
}

} // namespace

QuickLookWindowView::QuickLookWindowView(QuickLookViewModel& model, QuickLookViewServices services,
                                         QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)), bands_(new QStackedLayout) {
    setMinimumSize(400, 300);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(bands_);
    bands_->addWidget(makeEmptyState());
    auto* item = new QWidget;
    auto* column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    content_ = new QuickLookContentView(model_, services_);
    auto* contentMargin = new QVBoxLayout;
    contentMargin->setContentsMargins(8, 6, 8, 6);
    contentMargin->addWidget(content_);
    column->addLayout(contentMargin, 1);
    footer_ = new QuickLookFooter(model_);
    column->addWidget(footer_);
    bands_->addWidget(item);

    content_->onLinkOpened = [this] {
        if (model_.onClose)
            model_.onClose();
        if (services_.hidePanels)
            services_.hidePanels(false);
    };
    footer_->onOpenLink = [this](const DetectedURL& link) { openDetectedURL(link); };
    footer_->onOpenImage = [this] { openImageFile(); };
    footer_->onRevealFile = [this] { revealFileInFinder(); };

    const auto watch = [this](auto& published) {
        connections_.push_back(published.changed.connect([this](const auto&) { refresh(); }));
    };
    watch(model_.item);
    watch(model_.imageURL);
    watch(model_.loadedImage);
    watch(model_.imageUnavailable);
    watch(model_.textStats);
    watch(model_.previewText);
    watch(model_.isForceShowingAllText);
    watch(model_.isEditing);
    watch(model_.isDirectEditMode);
    watch(model_.editText);
    watch(model_.originalText);
    watch(model_.message());
    connections_.push_back(model_.zoomChanged().connect([this](const bool&) { refresh(); }));
    refresh();
}

QuickLookWindowView::~QuickLookWindowView() {
    if (keyWindow_)
        keyWindow_->removeEventFilter(this);
}

QWidget* QuickLookWindowView::makeEmptyState() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(8);
    column->addStretch();
    emptySymbol_ = new QLabel;
    emptySymbol_->setAlignment(Qt::AlignCenter);
    emptyText_ = plainLabel();
    emptyText_->setText(QStringLiteral("No item selected"));
    emptyText_->setAlignment(Qt::AlignCenter);
    column->addWidget(emptySymbol_);
    column->addWidget(emptyText_);
    column->addStretch();
    return page;
}

QWidget* QuickLookWindowView::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    iconTile_ = new QLabel;
    iconTile_->setFixedSize(20, 20);
    row->addWidget(iconTile_);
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
    QFont caption = date_->font();
    caption.setPixelSize(11);
    date_->setFont(caption);
    names->addWidget(date_);
    row->addLayout(names);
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
    message_ = new CapsulePill;
    row->addWidget(message_);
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
    connect(close_, &QToolButton::clicked, this, [this] { cancelOrClose(); });
    row->addWidget(close_);
    return header;
}

ThemePalette QuickLookWindowView::colours() const {
    const QString theme = services_.appTheme ? services_.appTheme() : QString();
    return ThemePalette::forSetting(theme.isEmpty() ? QStringLiteral("tandleCream") : theme,
                                    palette());
}

bool QuickLookWindowView::showsEmptyState() const {
    return bands_->currentIndex() == emptyBand;
}

void QuickLookWindowView::refresh() {
    // A change made while the view draws (the editor's own echo) waits for the next one.
    if (refreshing_)
        return;
    refreshing_ = true;
    pieces_ = quickLookPieces(model_);
    const ThemePalette palette = colours();
    const QColor primary = palette.primary();
    const QColor secondary = palette.secondary();
    emptySymbol_->setPixmap(
        SymbolIcons::pixmap(QStringLiteral("eye.slash"), 28, secondary, devicePixelRatioF()));
    ink(emptyText_, secondary);
    if (!model_.item.get()) {
        bands_->setCurrentIndex(emptyBand);
    } else {
        refreshHeader(palette);
        content_->refresh(pieces_, primary, palette.accent());
        footer_->refresh(pieces_, primary, palette.accent());
        bands_->setCurrentIndex(itemBand);
    }
    update();
    refreshing_ = false;
}

void QuickLookWindowView::refreshHeader(const ThemePalette& colours) {
    const ClipboardItem& item = *model_.item.get();
    const QColor primary = colours.primary();
    const QColor secondary = colours.secondary();
    const qreal ratio = devicePixelRatioF();

    QPixmap tile(QSize(20, 20) * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF frame(0.4, 0.4, 19.2, 19.2);
        painter.setBrush(withAlpha(primary, 0.04));
        painter.setPen(QPen(withAlpha(primary, 0.15), 0.8));
        painter.drawRoundedRect(frame, 5, 5);
        QImage appIcon;
        if (item.sourceBundleID && services_.appIcon)
            appIcon = services_.appIcon(*item.sourceBundleID);
        if (!appIcon.isNull()) {
            const QSizeF fitted =
                QSizeF(appIcon.size()).scaled(QSizeF(14, 14), Qt::KeepAspectRatio);
            QRectF target(QPointF(), fitted);
            target.moveCenter(frame.center());
            painter.drawImage(target, appIcon);
        } else {
            const bool screenshot = item.sourceBundleID == "com.apple.screencapture";
            SymbolIcons::paint(painter, QRectF(4.5, 4.5, 11, 11),
                               screenshot ? QStringLiteral("camera.viewfinder")
                                          : QStringLiteral("doc.on.clipboard"),
                               secondary);
        }
    }
    iconTile_->setPixmap(tile);
    iconTile_->setProperty("symbol", item.sourceBundleID == "com.apple.screencapture"
                                         ? QStringLiteral("camera.viewfinder")
                                         : QStringLiteral("doc.on.clipboard"));
    title_->setText(quickLookSourceAppName(model_.item.get()));
    ink(title_, primary);
    star_->setVisible(item.isFavorite);
    star_->setPixmap(
        SymbolIcons::pixmap(QStringLiteral("star.fill"), 9, QColor(255, 204, 0), ratio));
    date_->setText(dateText(item.createdAt));
    ink(date_, secondary);

    modeControl_->setVisible(pieces_.modeControl);
    const bool editing = model_.isEditing.get();
    previewSegment_->setChecked(!editing);
    editSegment_->setChecked(editing);
    previewSegment_->setIcon(SymbolIcons::icon(QStringLiteral("eye"), primary, 12));
    editSegment_->setIcon(SymbolIcons::icon(QStringLiteral("pencil"), primary, 12));
    typePill_->setVisible(pieces_.typePill.has_value());
    if (pieces_.typePill) {
        CapsulePill::Look look;
        look.foreground = secondary;
        look.fill = withAlpha(primary, 0.06);
        look.border = withAlpha(primary, 0.10);
        look.medium = true;
        look.paddingX = 8;
        look.paddingY = 3;
        typePill_->setLook(look);
        typePill_->setContent(QString(), *pieces_.typePill);
    }

    unsaved_->setVisible(pieces_.unsavedMark);
    if (pieces_.unsavedMark) {
        QPixmap dot(QSize(11, 11) * ratio);
        dot.setDevicePixelRatio(ratio);
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(orange, 0.3));
        painter.drawEllipse(QRectF(0, 0, 11, 11));
        painter.setBrush(orange);
        painter.drawEllipse(QRectF(2, 2, 7, 7));
        painter.end();
        unsaved_->setPixmap(dot);
    }
    const std::optional<QString>& message = model_.message().get();
    message_->setVisible(message.has_value());
    if (message) {
        CapsulePill::Look look;
        look.foreground = colours.accent();
        look.fill = withAlpha(colours.accent(), 0.15);
        look.medium = true;
        look.paddingX = 8;
        look.paddingY = 3;
        message_->setLook(look);
        message_->setContent(QString(), *message);
    }
    annotate_->setVisible(pieces_.annotateButton);
    annotate_->setIcon(
        SymbolIcons::icon(QStringLiteral("pencil.tip.crop.circle"), colours.accent(), 12));
    copy_->setVisible(pieces_.copyButton);
    copy_->setIcon(SymbolIcons::icon(QStringLiteral("doc.on.doc"), colours.accent(), 12));
    close_->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), secondary, 16));
    QString closeTip = QStringLiteral("Close Preview (Space / Esc / ⌘W)");
    if (editing)
        closeTip = model_.isDirectEditMode.get() ? QStringLiteral("Close without saving (Esc / ⌘W)")
                                                 : QStringLiteral("Cancel editing (Esc)");
    close_->setToolTip(KeyGlyphs::linuxText(closeTip));
}

void QuickLookWindowView::copyCurrentItem() {
    const std::optional<ClipboardItem> item = model_.item.get();
    if (!item)
        return;
    if (services_.isMissingOnDisk && services_.isMissingOnDisk(*item)) {
        if (services_.closeAndDelete)
            services_.closeAndDelete(*item);
        return;
    }
    if (model_.onCopy)
        model_.onCopy(*item);
}

void QuickLookWindowView::toggleEditOrAnnotate() {
    const std::optional<ClipboardItem>& item = model_.item.get();
    if (!item)
        return;
    if (item->kind == ItemKind::text)
        toggleEditing();
    else if (item->kind == ItemKind::image && !model_.loadedImage.get().isNull())
        annotateImage();
}

void QuickLookWindowView::toggleEditing() {
    if (model_.isEditing.get())
        model_.cancelEditing();
    else
        model_.beginEditing({}, false);
}

void QuickLookWindowView::cancelOrClose() {
    if (model_.isEditing.get())
        model_.cancelEditing();
    else if (model_.onClose)
        model_.onClose();
}

void QuickLookWindowView::close() {
    if (model_.onClose)
        model_.onClose();
}

void QuickLookWindowView::annotateImage() {
    const std::optional<ClipboardItem> item = model_.item.get();
    const QImage image = model_.loadedImage.get();
    if (item && !image.isNull() && services_.showAnnotator)
        services_.showAnnotator(*item, image);
}

void QuickLookWindowView::openDetectedURL(const DetectedURL& link) {
    const std::optional<QUrl> url = webMetadataCardURL(link.urlString);
    if (!url)
        return;
    services_.workspace.openURL(*url);
    if (model_.onClose)
        model_.onClose();
    if (services_.hidePanels)
        services_.hidePanels(false);
}

void QuickLookWindowView::openImageFile() {
    const std::optional<ClipboardItem> item = model_.item.get();
    if (!item)
        return;
    QString path;
    if (model_.imageURL.get())
        path = QString::fromStdString(model_.imageURL.get()->string());
    else if (item->originalPath)
        path = QString::fromStdString(*item->originalPath);
    else
        return;
    if (QFileInfo::exists(path))
        services_.workspace.openURL(QUrl::fromLocalFile(path));
    else if (services_.closeAndDelete)
        services_.closeAndDelete(*item);
}

void QuickLookWindowView::revealFileInFinder() {
    const std::optional<ClipboardItem> item = model_.item.get();
    if (!item || !item->filePath)
        return;
    const QString path = QString::fromStdString(*item->filePath);
    if (QFileInfo::exists(path))
        services_.workspace.selectFile(path, QString());
    else if (services_.closeAndDelete)
        services_.closeAndDelete(*item);
}

bool QuickLookWindowView::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    switch (quickLookKeyAction(key, modifiers, model_.isEditing.get())) {
    case QuickLookKeyAction::none:
        return false;
    case QuickLookKeyAction::copy:
        copyCurrentItem();
        return true;
    case QuickLookKeyAction::toggleEditOrAnnotate:
        toggleEditOrAnnotate();
        return true;
    case QuickLookKeyAction::close:
        close();
        return true;
    case QuickLookKeyAction::cancelOrClose:
        cancelOrClose();
        return true;
    case QuickLookKeyAction::save:
        model_.saveEdits();
        return true;
    }
    return false;
}

bool QuickLookWindowView::eventFilter(QObject* watched, QEvent* event) {
    // The keys reach the window before any widget in it, as buttons' shortcuts would.
    if (watched == keyWindow_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (handleKey(key.key(), key.modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QuickLookWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWindow* handle = window()->windowHandle();
    if (handle && handle != keyWindow_) {
        if (keyWindow_)
            keyWindow_->removeEventFilter(this);
        keyWindow_ = handle;
        handle->installEventFilter(this);
    }
}

void QuickLookWindowView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void QuickLookWindowView::paintEvent(QPaintEvent*) {
    const ThemePalette palette = colours();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 12, 12);
    QColor surface = palette.surface();
    surface.setAlphaF(1.0f);
    painter.fillPath(card, surface);
    painter.setPen(QPen(QColor(255, 255, 255, 46), 0.5));
    painter.drawPath(card);
}

} // namespace tandle
