/*
 * Shows one link as a large card or a one-row card, filled from the metadata cache. Both forms are
 * built once and kept in a stacked layout beside an empty page; refresh then reads the cache's
 * memory, decides the look, fills the matching form and fits the size to it. It runs on a new
 * link, theme or palette and on the cache's tick. Fetching is a separate step, taken when the card
 * is shown or a visible card gets another link, and it relies on the look that refresh has already
 * decided.
 */
#include "tandle/links/WebMetadataCardView.h"

#include "tandle/links/WebMetadataCache.h"
#include "tandle/links/WebMetadataCardParts.h"
#include "tandle/look/BusySpinner.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/Workspace.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tandle {

namespace {

using card_parts::CardIcon;
using card_parts::ElidedLabel;
using card_parts::HeroImage;
using card_parts::withAlpha;

// Pixel sizes are whole numbers and halves round up, so 11.5 gives 12.
QFont pixelFont(const QFont& base, double size, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(weight);
    return font;
}

QFont monospaced(double size) {
    return pixelFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), size);
}

// Titles come from web pages. Left to guess the format, QLabel would render a text that looks like
// HTML as markup.
QLabel* plainLabel() {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The widgets of one form, in the same shape for both so that paintParts can fill either. The
// pointers own nothing: Qt's parent tree deletes the widgets. `image` stays null in the row form.
struct WebMetadataCardView::Parts {
    QWidget* container = nullptr;
    CardIcon* icon = nullptr;
    QLabel* domain = nullptr;
    ElidedLabel* address = nullptr;
    QLabel* title = nullptr;
    QWidget* loading = nullptr;
    HeroImage* image = nullptr;
    CapsulePill* open = nullptr;
};

WebMetadataCardView::WebMetadataCardView(WebMetadataCache& cache, Workspace& workspace,
                                         QWidget* parent)
    : QWidget(parent), cache_(cache), workspace_(workspace),
      appTheme_(QStringLiteral("tandleCream")), forms_(new QStackedLayout(this)),
      large_(std::make_unique<Parts>()), row_(std::make_unique<Parts>()) {
    // The order of the pages is fixed: refresh picks them by index, 0 for empty, 1 for large and 2
    // for row.
    forms_->addWidget(new QWidget);
    forms_->addWidget(makeLarge());
    forms_->addWidget(makeRow());
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    // The shortcut works wherever the focus is in the window, so the handler has to check that the
    // card shows a link at all.
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, [this] {
        if (look_.form != WebMetadataCardLook::Form::none)
            openInBrowser();
    });
    tick_ = cache_.updateTick.changed.connect([this](const int&) { refresh(); });
    // There is no link yet, so this selects the empty page and a height of 0.
    refresh();
}

// Defined here because deleting a unique_ptr<Parts> needs the full type, which the header only
// declares.
WebMetadataCardView::~WebMetadataCardView() = default;

// Lays out the widgets without any link data; paintParts fills them and hides those that do not
// apply. A hidden widget takes no room in the column, so title, loading line and picture can share
// it.
QWidget* WebMetadataCardView::makeLarge() {
    Parts& p = *large_;
    p.container = new QWidget;
    auto* column = new QVBoxLayout(p.container);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    p.icon = new CardIcon(20);
    header->addWidget(p.icon);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    p.domain = plainLabel();
    p.domain->setFont(pixelFont(font(), 13, QFont::DemiBold));
    p.address = new ElidedLabel;
    p.address->setTextFormat(Qt::PlainText);
    p.address->setFont(monospaced(11));
    p.address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(p.domain);
    names->addWidget(p.address);
    // The stretch gives the names all the spare width, which keeps the pill at the trailing edge.
    header->addLayout(names, 1);
    header->addSpacing(8);
    p.open = new CapsulePill;
    header->addWidget(p.open);
    column->addLayout(header);
    p.title = plainLabel();
    p.title->setWordWrap(true);
    p.title->setFont(pixelFont(font(), 13, QFont::DemiBold));
    column->addWidget(p.title);
    p.loading = new QWidget;
    auto* loading = new QHBoxLayout(p.loading);
    loading->setContentsMargins(0, 2, 0, 2);
    loading->setSpacing(6);
    loading->addWidget(new BusySpinner(11));
    auto* loadingText = plainLabel();
    loadingText->setText(QStringLiteral("Loading preview…"));
    loadingText->setFont(pixelFont(font(), 11.5));
    loadingText->setObjectName(QStringLiteral("secondary"));
    loading->addWidget(loadingText);
    loading->addStretch();
    column->addWidget(p.loading);
    p.image = new HeroImage;
    column->addWidget(p.image);
    return p.container;
}

// Leaves `p.image` null, as a row has no picture, so the compact path of paintParts must not touch
// it. Title and address share the column, and the address shows only for a record without a title.
QWidget* WebMetadataCardView::makeRow() {
    Parts& p = *row_;
    p.container = new QWidget;
    auto* row = new QHBoxLayout(p.container);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    p.icon = new CardIcon(18);
    row->addWidget(p.icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    p.domain = plainLabel();
    p.domain->setFont(pixelFont(font(), 11, QFont::DemiBold));
    column->addWidget(p.domain);
    p.title = plainLabel();
    p.title->setFont(pixelFont(font(), 11.5, QFont::Medium));
    column->addWidget(p.title);
    p.loading = new QWidget;
    auto* loading = new QHBoxLayout(p.loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(4);
    loading->addWidget(new BusySpinner(10));
    auto* loadingText = plainLabel();
    loadingText->setText(QStringLiteral("Loading preview…"));
    loadingText->setFont(pixelFont(font(), 10));
    loadingText->setObjectName(QStringLiteral("secondary"));
    loading->addWidget(loadingText);
    loading->addStretch();
    column->addWidget(p.loading);
    p.address = new ElidedLabel;
    p.address->setTextFormat(Qt::PlainText);
    p.address->setFont(monospaced(10));
    column->addWidget(p.address);
    row->addLayout(column, 1);
    row->addSpacing(6);
    p.open = new CapsulePill;
    row->addWidget(p.open, 0, Qt::AlignVCenter);
    return p.container;
}

void WebMetadataCardView::setLink(const std::optional<DetectedURL>& link, bool isPureURL) {
    // Compared before link_ is overwritten; afterwards the two would be equal and a new link would
    // never be fetched here.
    const bool moved = link != link_;
    link_ = link;
    isPureURL_ = isPureURL;
    // Must come before startFetch, which does nothing while the form is none. A hidden card
    // fetches later, from showEvent.
    refresh();
    if (moved && isVisible())
        startFetch();
}

void WebMetadataCardView::setAppTheme(const QString& storedTheme) {
    appTheme_ = storedTheme;
    refresh();
}

std::optional<QUrl> WebMetadataCardView::url() const {
    return link_ ? webMetadataCardURL(link_->urlString) : std::nullopt;
}

void WebMetadataCardView::openInBrowser() {
    if (const std::optional<QUrl> address = url())
        workspace_.openURL(*address);
    if (onOpen)
        onOpen();
}

void WebMetadataCardView::startFetch() {
    const std::optional<QUrl> address = url();
    // A bare domain already known to be no website has no form, so showing the card again does not
    // ask for it anew.
    if (!address || look_.form == WebMetadataCardLook::Form::none)
        return;
    // The key is the link's text as written, not the parsed address; refresh looks the record up
    // by the same string and would miss it under any other.
    cache_.fetch(QString::fromStdString(link_->urlString), link_->isNakedDomain);
}

void WebMetadataCardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startFetch();
}

void WebMetadataCardView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The labels hold colours in palettes of their own and would keep the old theme without this.
    // Refresh changes only the palettes of child widgets, so it does not send this event back to
    // the card.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void WebMetadataCardView::refresh() {
    std::optional<WebMetadata> record;
    if (link_ && url())
        record = cache_.cachedMetadata(QString::fromStdString(link_->urlString));
    // Kept so that onFormChanged runs only when the form differs, not at each tick of the cache.
    const WebMetadataCardLook::Form before = look_.form;
    look_ = link_ ? webMetadataCardLook(*link_, isPureURL_, record) : WebMetadataCardLook{};
    const ThemePalette colours = ThemePalette::forSetting(appTheme_, palette());
    switch (look_.form) {
    case WebMetadataCardLook::Form::none:
        forms_->setCurrentIndex(0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(0);
        break;
    case WebMetadataCardLook::Form::large:
        // Lifts the fixed height of 0 that the empty form leaves behind, since setFixedHeight sets
        // both the minimum and the maximum. Without this the card would stay invisible.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        paintParts(*large_, colours, false);
        forms_->setCurrentIndex(1);
        break;
    case WebMetadataCardLook::Form::row:
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        paintParts(*row_, colours, true);
        forms_->setCurrentIndex(2);
        break;
    }
    // Only the shown form counts for the card's size.
    for (int index = 0; index < forms_->count(); ++index) {
        const bool shown = index == forms_->currentIndex();
        // A stacked layout takes the largest size hint among its pages but counts an Ignored one
        // as zero. Otherwise a row would be as tall as the large page behind it.
        forms_->widget(index)->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                             shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    updateGeometry();
    update();
    // Called last, when look_, the page and the size limits already match the new form, so the
    // listener can read them.
    if (look_.form != before && onFormChanged)
        onFormChanged();
}

// Needs link_ to be set; refresh ensures it, as without a link the form is none. The widgets keep
// their state between calls, so each visibility is set both ways, not just switched on.
void WebMetadataCardView::paintParts(Parts& p, const ThemePalette& colours, bool compact) {
    const QColor accent = colours.accent();
    const QColor secondary = colours.secondary();
    // Works on a copy of the widget's palette and changes only the text roles, so its other
    // colours stay as they were.
    const auto ink = [](QWidget* widget, const QColor& colour) {
        QPalette shade = widget->palette();
        shade.setColor(QPalette::WindowText, colour);
        shade.setColor(QPalette::Text, colour);
        widget->setPalette(shade);
    };
    p.icon->set(look_.icon, accent);
    p.domain->setText(QString::fromStdString(link_->domain));
    ink(p.domain, accent);
    p.address->setFullText(QString::fromStdString(link_->urlString));
    ink(p.address, secondary);
    for (QLabel* label : p.loading->findChildren<QLabel*>())
        ink(label, secondary);
    p.title->setText(look_.title.value_or(QString()));
    ink(p.title, colours.primary());
    if (!compact) {
        // At most three lines of title.
        p.title->setMaximumHeight(p.title->fontMetrics().lineSpacing() * 3 + 2);
        p.address->setVisible(true);
        p.image->set(look_.image, withAlpha(colours.primary(), 0.08));
        // Hidden rather than left at height 0, because a visible empty picture would still cost
        // the column its spacing of 12.
        p.image->setVisible(!look_.image.isNull());
    } else {
        p.address->setVisible(look_.showsAddressLine);
    }
    p.title->setVisible(look_.title.has_value());
    p.loading->setVisible(look_.isLoading);

    CapsulePill::Look button;
    button.foreground = accent;
    button.fill = withAlpha(accent, 0.15);
    button.medium = true;
    button.fontPixelSize = compact ? 10 : 11;
    button.symbolPixelSize = compact ? 10 : 11;
    button.trailingSymbolPixelSize = compact ? 7 : 8;
    button.paddingX = compact ? 6 : 8;
    button.paddingY = compact ? 3 : 4;
    button.spacing = 3;
    p.open->onClick = [this] { openInBrowser(); };
    p.open->setLook(button);
    p.open->setContent(QStringLiteral("safari"), QStringLiteral("Open"),
                       QStringLiteral("arrow.up.right"));
    p.open->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Open in default web browser (⌘O)")));
}

void WebMetadataCardView::paintEvent(QPaintEvent*) {
    if (look_.form == WebMetadataCardLook::Form::none)
        return;
    const bool large = look_.form == WebMetadataCardLook::Form::large;
    const QColor primary = palette().color(QPalette::WindowText);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = large ? 12 : 8;
    // Outline and fill are the text colour at a few percent, so the card looks slightly darker
    // than a light background and slightly lighter than a dark one.
    painter.setPen(QPen(withAlpha(primary, large ? 0.08 : 0.06), 1));
    painter.setBrush(withAlpha(primary, large ? 0.04 : 0.03));
    // On a 300 × 80 card the outline runs from 0.5 to 299.5 across, so the 1-pixel pen fills the
    // edge pixels and is not cut in half.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace tandle
