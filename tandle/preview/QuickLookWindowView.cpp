/*
 * Lays out the preview card and keeps it in step with its model. The constructor builds an empty
 * page and an item page in one stacked layout, then ties the model's signals to refresh, which
 * works out the pieces once, passes them to the content and footer and picks the page. Two guards
 * stand in front of that work: changeAtOnce holds it back until a group of changes is over, and
 * refreshing_ stops it from entering itself.
 */
#include "tandle/preview/QuickLookWindowView.h"

#include "tandle/links/WebMetadataCardLook.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/Workspace.h"
#include "tandle/preview/PreviewLabels.h"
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

// The values are page indices in bands_, so they must follow the order in which the constructor
// adds the pages: the empty page is 0, the item page 1.
enum Band { emptyBand, itemBand };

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

    // Both callbacks may be unset. The preview is closed before the panels are hidden.
    content_->onLinkOpened = [this] {
        if (model_.onClose)
            model_.onClose();
        if (services_.hidePanels)
            services_.hidePanels(false);
    };
    footer_->onOpenLink = [this](const DetectedURL& link) { openDetectedURL(link); };
    footer_->onOpenImage = [this] { openImageFile(); };
    footer_->onRevealFile = [this] { revealFileInFinder(); };

    // The lambda is generic because the published values differ in type. The handlers ignore the
    // value they are passed, since refresh reads the model afresh.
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
    // Draws the starting state without waiting for a change in the model.
    refresh();
}

QuickLookWindowView::~QuickLookWindowView() {
    // keyWindow_ is a QPointer, so it reads as null when the window was destroyed first and there
    // is no filter left to remove.
    if (keyWindow_)
        keyWindow_->removeEventFilter(this);
}

// The symbol gets no pixmap and the text no colour here, because both depend on the theme; refresh
// sets them.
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

// An unset appTheme and an empty theme name both fall back to tandleCream. Nothing is cached, so a
// new theme setting is picked up at the next refresh or paint.
ThemePalette QuickLookWindowView::colours() const {
    const QString theme = services_.appTheme ? services_.appTheme() : QString();
    return ThemePalette::forSetting(theme.isEmpty() ? QStringLiteral("tandleCream") : theme,
                                    palette());
}

bool QuickLookWindowView::showsEmptyState() const {
    return bands_->currentIndex() == emptyBand;
}

// held_ is a counter so that calls can nest: with one call inside another it goes 1, 2, 1, 0, and
// the single refresh comes at 0. If nothing asked for a refresh meanwhile, none is made.
void QuickLookWindowView::changeAtOnce(const std::function<void()>& change) {
    ++held_;
    change();
    if (--held_ == 0 && refreshOwed_)
        refresh();
}

void QuickLookWindowView::refresh() {
    if (held_) {
        refreshOwed_ = true;
        return;
    }
    // A change made while the view draws (the editor's own echo) waits for the next one.
    if (refreshing_)
        return;
    refreshing_ = true;
    refreshOwed_ = false;
    ++refreshCount_;
    pieces_ = quickLookPieces(model_);
    const ThemePalette palette = colours();
    const QColor primary = palette.primary();
    const QColor secondary = palette.secondary();
    emptySymbol_->setPixmap(
        SymbolIcons::pixmap(QStringLiteral("eye.slash"), 28, secondary, devicePixelRatioF()));
    ink(emptyText_, secondary);
    // Without an item the item page keeps its old contents, hidden behind the empty page. With
    // one, the page is filled before it is switched to, so the previous item does not show
    // through.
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

// The widget's palette feeds into colours, so a palette change can alter each colour that refresh
// hands out.
void QuickLookWindowView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void QuickLookWindowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (message_->isVisible())
        placeMessage();
}

void QuickLookWindowView::paintEvent(QPaintEvent*) {
    const ThemePalette palette = colours();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The pen is 0.5 wide and centred on the path, reaching 0.25 to each side. The inset of 0.25
    // therefore keeps the whole outline inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius,
                        cornerRadius);
    QColor surface = palette.surface();
    // Makes the card opaque even where the theme's surface colour is translucent.
    surface.setAlphaF(1.0f);
    painter.fillPath(card, surface);
    painter.setPen(QPen(QColor(255, 255, 255, 46), 0.5));
    painter.drawPath(card);
}

} // namespace tandle
