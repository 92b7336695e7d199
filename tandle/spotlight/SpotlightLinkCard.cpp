/*
 * Builds the widgets of a link card once, then refills and recolours them in place. The
 * constructor lays them out, listens to the cache's update tick and runs refresh(), which reads
 * the cached record and sets the parts that depend on it. showEvent asks the cache to fetch; the
 * outcome reaches the card through the tick, not as a return value. Fetching and opening both
 * depend on webMetadataCardURL() giving a URL for the address.
 */
#include "tandle/spotlight/SpotlightLinkCard.h"

#include "tandle/links/WebMetadataCache.h"
#include "tandle/links/WebMetadataCardLook.h"
#include "tandle/links/WebMetadataCardParts.h"
#include "tandle/look/BusySpinner.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/Workspace.h"
#include "tandle/presentation/LineLimitedLabel.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tandle {

namespace {

using namespace spotlight_preview_style;
using card_parts::withAlpha;

constexpr int imageMaxHeight = 180;

void ink(QWidget* widget, const QColor& colour) {
    // Starts from the widget's current palette so that its other roles are kept. Both text roles
    // are set, so the colour holds whichever of them the widget draws with.
    QPalette shade = widget->palette();
    shade.setColor(QPalette::WindowText, colour);
    shade.setColor(QPalette::Text, colour);
    widget->setPalette(shade);
}

} // namespace

SpotlightLinkCard::SpotlightLinkCard(WebMetadataCache& cache, Workspace& workspace,
                                     DetectedURL link, QString appTheme, QWidget* parent)
    : QWidget(parent), cache_(cache), workspace_(workspace), link_(std::move(link)),
      appTheme_(std::move(appTheme)) {
    setObjectName(QStringLiteral("linkCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Created without a parent, like address_ and image_. Qt reparents them to the card once their
    // layouts belong to it, and the card then deletes them.
    icon_ = new card_parts::CardIcon(20);
    icon_->setObjectName(QStringLiteral("linkSiteIcon"));
    header->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    domain_ = new QLabel(QString::fromStdString(link_.domain), this);
    domain_->setObjectName(QStringLiteral("linkDomain"));
    // QLabel guesses the format by default and would render a text that looks like markup as rich
    // text. Plain text shows the string as it is.
    domain_->setTextFormat(Qt::PlainText);
    domain_->setFont(sized(font(), 11, QFont::DemiBold));
    names->addWidget(domain_);
    address_ = new card_parts::ElidedLabel;
    address_->setObjectName(QStringLiteral("linkAddress"));
    address_->setTextFormat(Qt::PlainText);
    address_->setFont(sized(font(), 10, QFont::Normal, true));
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label may show a shortened address, so the tooltip carries the full one.
    address_->setToolTip(QString::fromStdString(link_.urlString));
    address_->setFullText(QString::fromStdString(link_.urlString));
    names->addWidget(address_);
    header->addLayout(names, 1);
    open_ = new CapsulePill(this);
    open_->setObjectName(QStringLiteral("linkOpen"));
    open_->setToolTip(QStringLiteral("Open in default web browser"));
    open_->onClick = [this] { open(); };
    header->addWidget(open_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    title_ = new LineLimitedLabel(2, this);
    title_->setObjectName(QStringLiteral("linkTitle"));
    title_->setFont(sized(font(), 13, QFont::DemiBold));
    column->addWidget(title_);

    loading_ = new QWidget(this);
    loading_->setObjectName(QStringLiteral("linkLoading"));
    auto* loading = new QHBoxLayout(loading_);
    loading->setContentsMargins(0, 2, 0, 2);
    loading->setSpacing(5);
    loading->addWidget(new BusySpinner(11));
    auto* loadingText = new QLabel(QStringLiteral("Loading preview…"), loading_);
    loadingText->setFont(sized(font(), 10.5, QFont::Normal));
    loading->addWidget(loadingText);
    loading->addStretch(1);
    column->addWidget(loading_);

    image_ = new card_parts::HeroImage(imageMaxHeight, true);
    image_->setObjectName(QStringLiteral("linkImage"));
    column->addWidget(image_);

    // Held as a member for as long as the card lives, because the callback captures `this`.
    tick_ = cache_.updateTick.changed.connect([this](const int&) { refresh(); });
    // Fills the card from whatever the cache already holds. Without this call the icon, the
    // colours and the button's content would be unset until the first tick.
    refresh();
}

SpotlightLinkCard::~SpotlightLinkCard() = default;

// This accessor and the similar ones below are defined here because the header merely
// forward-declares the part types; converting them to their base class needs the full definitions.
QWidget& SpotlightLinkCard::siteIcon() const {
    return *icon_;
}

QLabel& SpotlightLinkCard::addressLabel() const {
    return *address_;
}

QLabel& SpotlightLinkCard::titleLabel() const {
    return *title_;
}

QWidget& SpotlightLinkCard::mainImage() const {
    return *image_;
}

bool SpotlightLinkCard::showsGlobe() const {
    return icon_->showsGlobe();
}

// Does nothing when the address yields no URL.
void SpotlightLinkCard::open() {
    if (const std::optional<QUrl> url = webMetadataCardURL(link_.urlString))
        workspace_.openURL(*url);
}

// Can run any number of times: it sets the whole changing look again and keeps nothing from the
// previous run. No record means that the page's data is not there yet, whereas a record without a
// title or picture hides those parts and the loading line too.
void SpotlightLinkCard::refresh() {
    const std::optional<WebMetadata> record =
        cache_.cachedMetadata(QString::fromStdString(link_.urlString));
    // Worked out anew on each refresh from the setting and the widget's current palette.
    const ThemePalette colours = ThemePalette::forSetting(appTheme_, palette());
    const QColor accent = colours.accent();
    icon_->set(record ? record->icon : QImage(), accent);
    ink(domain_, accent);
    ink(address_, colours.secondary());
    // The loading text is not kept as a member, so it is found as a child of its row.
    for (QLabel* label : loading_->findChildren<QLabel*>())
        ink(label, colours.secondary());
    ink(title_, colours.primary());
    QString title;
    // Trimming serves the test alone: a title of nothing but spaces counts as missing.
    if (record && record->title && !record->title->trimmed().isEmpty())
        title = *record->title; // shown as stored
    title_->setFullText(title);
    title_->setVisible(!title.isEmpty());
    loading_->setVisible(!record);
    const QImage picture = record ? record->image : QImage();
    image_->set(picture, withAlpha(colours.primary(), 0.08));
    // An empty picture hides the widget, so the layout gives it no room.
    image_->setVisible(!picture.isNull());

    // Set here and not in the constructor because the foreground and fill derive from the accent
    // colour.
    CapsulePill::Look button;
    button.foreground = accent;
    button.fill = withAlpha(accent, 0.15);
    button.medium = true;
    button.fontPixelSize = 11; // 10.5
    button.symbolPixelSize = 11;
    button.trailingSymbolPixelSize = 8;
    button.paddingX = 7;
    button.paddingY = 3.5;
    button.spacing = 3;
    open_->setLook(button);
    open_->setContent(QStringLiteral("safari"), QStringLiteral("Open"),
                      QStringLiteral("arrow.up.right"));
}

// The request waits until the card is shown, so building a card that stays hidden fetches nothing.
// Showing it again asks again.
void SpotlightLinkCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A record already in memory, or a fetch under way, makes this return at once.
    if (webMetadataCardURL(link_.urlString))
        cache_.fetch(QString::fromStdString(link_.urlString), link_.isNakedDomain);
}

} // namespace tandle
