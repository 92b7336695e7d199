/*
 * Draws a card showing the current menu bar icon style and opens the chooser below it. Clicks and
 * pointer movement do not act on the card directly: they set flags in the model, and the card's
 * handlers for those flags show or hide the chooser and run the hover animation. A flag set
 * elsewhere therefore has the same effect. The picture function renders an SVG resource in one
 * colour and is shared with the chooser's tiles.
 */
#include "tandle/settings/MenuBarIconCard.h"

#include "tandle/look/Shade.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/settings/MenuBarIconPicker.h"
#include "tandle/settings/SettingsForm.h"
#include "tandle/settings/SettingsModel.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVariantAnimation>

// The pictures live in the static app library, so they must be registered by hand.
static void initMenuBarPictures() {
    // The macro declares a function of the global namespace, so it must be expanded outside
    // tandle.
    Q_INIT_RESOURCE(app);
}

namespace tandle {

namespace {

QString qtext(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

QPixmap menuBarStylePixmap(MenuBarIconStyle style, int size, const QColor& color,
                           qreal devicePixelRatio) {
    // The static runs the registration once, on the first call, and before the renderer below
    // looks up its resource path.
    static const bool registered = (initMenuBarPictures(), true);
    (void)registered;
    // The image is made in device pixels and tagged with the ratio at the end: size 20 at ratio
    // 1.5 gives 30 pixels that again draw as 20. Size 22 at 1.25 is 27.5 and rounds to 28.
    const int pixels = qRound(size * devicePixelRatio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new image holds undefined pixels, and the recolouring below depends on their alpha. If no
    // picture can be loaded, the result stays fully transparent.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/menubar/") + qtext(fullAssetName(style)) +
                          QStringLiteral(".svg"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // A template: every opaque pixel takes the colour, keeping its alpha.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The colour's own alpha is multiplied in: a half-transparent colour on a half-covered pixel
    // ends at 0.25.
    painter.fillRect(image.rect(), color);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

MenuBarIconCard::MenuBarIconCard(SettingsModel& model, QWidget* parent)
    : QAbstractButton(parent), model_(model), hoverAnimation_(new QVariantAnimation(this)) {
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(KeyGlyphs::linuxText(QStringLiteral("Change menu bar icon")));
    hoverAnimation_->setDuration(hoverMilliseconds);
    hoverAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        model_.isShowingIconPickerPopover.set(!model_.isShowingIconPickerPopover.get());
    });
    connections_.push_back(
        model_.isShowingIconPickerPopover.changed.connect([this](bool show) { showPicker(show); }));
    connections_.push_back(
        model_.isIconCardHovered.changed.connect([this](bool on) { animateHover(on); }));
}

MenuBarIconCard::~MenuBarIconCard() {
    // The handlers capture this card, so their connections go first, ahead of the chooser and the
    // members they use.
    connections_.clear();
    delete picker_.data();
}

// Follows the model's flag. The chooser is created on first use and then kept, hidden, for the
// next time. When the chooser hides itself, its hideEvent clears the flag and leads back here,
// where the second hide has no effect.
void MenuBarIconCard::showPicker(bool show) {
    if (!show) {
        if (picker_)
            picker_->hide();
        update();
        return;
    }
    if (!picker_)
        picker_ = new MenuBarIconPicker(model_, this);
    picker_->popUpUnder(*this);
    update();
}

void MenuBarIconCard::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    model_.isIconCardHovered.set(true);
}

void MenuBarIconCard::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    model_.isIconCardHovered.set(false);
}

void MenuBarIconCard::animateHover(bool hovered) {
    hoverAnimation_->stop();
    // Starting from the present value avoids a jump: if the pointer leaves at 0.6, the card fades
    // from 0.6 to 0, still over the full duration.
    hoverAnimation_->setStartValue(hover_);
    hoverAnimation_->setEndValue(hovered ? 1.0 : 0.0);
    hoverAnimation_->start();
}

void MenuBarIconCard::paintEvent(QPaintEvent*) {
    const MenuBarIconStyle style = model_.effectiveMenuBarIconStyle();
    const QColor primary = settings_form::primary(*this);
    const QColor secondary = settings_form::secondary(*this);
    setAccessibleName(qtext(displayName(style)));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a unit inwards keeps the 1-wide centred border inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Halfway through the fade, at 0.5, the border has opacity 0.12 and the fill 0.055.
    painter.setPen(QPen(withOpacity(primary, 0.08 + 0.08 * hover_), 1));
    painter.setBrush(withOpacity(primary, 0.04 + 0.03 * hover_));
    painter.drawRoundedRect(card, 8, 8);

    // Margins 10 and 6; the preview square, then the texts, then the chevron at the far end.
    const QRectF preview(10, (height - 30) / 2.0, 30, 30);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(primary, 0.06));
    painter.drawRoundedRect(preview, 6, 6);
    painter.drawPixmap(QPointF(preview.x() + 5, preview.y() + 5),
                       menuBarStylePixmap(style, 20, primary, devicePixelRatioF()));

    // The preview spans 10 to 40, so the texts start at 50 and end at 220, short of the chevron at
    // 240. Their lines run from 6 to 22 and from 23 to 36, which leaves 6 below.
    const qreal textLeft = preview.right() + 10;
    painter.setPen(primary);
    painter.setFont(pixelFont(font(), 12, QFont::DemiBold));
    painter.drawText(QRectF(textLeft, 6, 170, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     qtext(displayName(style)));
    painter.setPen(secondary);
    painter.setFont(pixelFont(font(), 10, QFont::Normal));
    painter.drawText(QRectF(textLeft, 23, 170, 13), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Adaptive Monochrome"));
    SymbolIcons::paint(painter, QRectF(width - 10 - 10, (height - 10) / 2.0, 10, 10),
                       QStringLiteral("chevron.up.chevron.down"), secondary);
}

} // namespace tandle
