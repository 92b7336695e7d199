/*
 * Provides the popup in which a menu bar icon is chosen, with a row of tiles that paint
 * themselves. A tile passes its style to the model when clicked and asks the model while painting
 * whether it is the selected one, so the popup holds no selection. The card opens the popup
 * through popUpUnder. hideEvent reports back to the model however the popup was hidden, which
 * keeps the model's flag in line with the screen.
 */
#include "tandle/settings/MenuBarIconPicker.h"

#include "tandle/look/Shade.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/settings/MenuBarIconCard.h"
#include "tandle/settings/SettingsForm.h"
#include "tandle/settings/SettingsModel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tandle {

namespace {

QString pickerText(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

// The short name becomes the button text that paintEvent draws, while the full name goes to
// accessibility tools. The model is kept by reference and must outlive the tile.
MenuBarIconTile::MenuBarIconTile(SettingsModel& model, MenuBarIconStyle style, QWidget* parent)
    : QAbstractButton(parent), model_(model), style_(style) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(pickerText(displayName(style)));
    setText(pickerText(shortName(style)));
    connect(this, &QAbstractButton::clicked, this, [this] { model_.chooseMenuBarIcon(style_); });
}

// Compared anew on each call and not cached, so a repaint is all a tile needs after the style
// changes.
bool MenuBarIconTile::isSelectedStyle() const {
    return model_.effectiveMenuBarIconStyle() == style_;
}

void MenuBarIconTile::paintEvent(QPaintEvent*) {
    const bool selected = isSelectedStyle();
    const QColor accent = settings_form::accent(*this);
    const QColor primary = settings_form::primary(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half of the 1.5 border, which keeps the border inside the tile. Unselected
    // tiles have no border but use the same rectangle, so the filled area does not change size
    // with the selection.
    const QRectF tile = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(selected ? QPen(accent, 1.5) : QPen(Qt::NoPen));
    painter.setBrush(selected ? withOpacity(accent, 0.12) : withOpacity(primary, 0.04));
    painter.drawRoundedRect(tile, 8, 8);

    // A 24-point icon area over the label, the pair centred with 4 points between them.
    const qreal top = (height - (24 + 4 + 13)) / 2.0;
    const QPixmap icon =
        menuBarStylePixmap(style_, 22, selected ? accent : primary, devicePixelRatioF());
    // With height 50 the pair takes 41, so top is 4.5. The 22-high picture sits at 5.5, centred in
    // its 24 area, and the label runs from 32.5 to 45.5, leaving 4.5 below.
    painter.drawPixmap(QPointF((width() - 22) / 2.0, top + 1), icon);
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(selected ? accent : settings_form::secondary(*this));
    painter.drawText(QRectF(0, top + 28, width(), 13), Qt::AlignCenter, text());
}

MenuBarIconPicker::MenuBarIconPicker(SettingsModel& model, QWidget* parent)
    : QFrame(parent, Qt::Popup), model_(model) {
    // The click that closes the chooser must not reopen it through the card below.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(2);
    QLabel* title =
        settings_form::label(KeyGlyphs::linuxText(QStringLiteral("Choose Menu Bar Icon")), 13);
    // The label's font is changed on a copy, so it has to be set again to take effect.
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    heading->addWidget(title);
    QLabel* subtitle = settings_form::label(
        KeyGlyphs::linuxText(QStringLiteral("Select a plant to display in your macOS menu bar.")),
        11, true);
    // The popup's width is fixed, so a long subtitle can only grow downwards.
    subtitle->setWordWrap(true);
    heading->addWidget(subtitle);
    column->addLayout(heading);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* group = new QVBoxLayout;
    group->setSpacing(6);
    QLabel* caption = settings_form::label(QStringLiteral("ADAPTIVE MONOCHROME"), 10, true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    mono.setBold(true);
    caption->setFont(mono);
    group->addWidget(caption);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // The list of styles alone decides the number and order of the tiles; with their expanding
    // width they share the row.
    for (MenuBarIconStyle style : monochromeMenuBarIconStyles)
        tiles->addWidget(new MenuBarIconTile(model_, style, this));
    group->addLayout(tiles);
    column->addLayout(group);
}

// The size is settled before the popup is placed and shown. It is centred on the anchor with a gap
// of 4: under a card 260 wide, the 250-wide popup starts 5 to the right of the card's left edge.
// An anchor narrower than the popup gives a negative offset, which still centres it.
void MenuBarIconPicker::popUpUnder(const QWidget& anchor) {
    adjustSize();
    const QPoint below = anchor.mapToGlobal(QPoint(0, anchor.height()));
    move(below.x() + (anchor.width() - width) / 2, below.y() + 4);
    show();
    raise();
}

// A click elsewhere hides the popup without going through the card, so this is where the model
// learns of it. Otherwise the flag would stay set, and the next click on the card would clear it
// instead of opening the chooser. When the flag is already off, as after a close through the
// model, it is left alone.
void MenuBarIconPicker::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (model_.isShowingIconPickerPopover.get())
        model_.isShowingIconPickerPopover.set(false);
}

} // namespace tandle
