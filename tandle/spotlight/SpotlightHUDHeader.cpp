// The spotlight panel's search header: the magnifier, the search field, the clear button and
// the settings button showing the menu-bar icon style.
#include "tandle/spotlight/SpotlightHUDView.h"

#include "tandle/look/MenuBarPicture.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightSearchField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tandle {

namespace {

QToolButton* plainButton(const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // the search field keeps the keyboard
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 0; background: transparent; }"));
    return button;
}

} // namespace

void SpotlightHUDView::buildHeader(QWidget* header) {
    auto* row = static_cast<QHBoxLayout*>(header->layout());
    magnifier_ = new QLabel(header);
    magnifier_->setObjectName(QStringLiteral("magnifier"));
    magnifier_->setFixedSize(17, 17);
    row->addWidget(magnifier_);
    searchField_ = new SpotlightSearchField(header);
    searchField_->setPlaceholderText(QStringLiteral("Search clipboard history, links, colors..."));
    searchField_->setFrame(false);
    searchField_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: 0; font-size: 15px; }"));
    row->addWidget(searchField_, 1);
    clear_ = plainButton("clearSearch", header);
    clear_->setIconSize(QSize(13, 13));
    connect(clear_, &QToolButton::clicked, this, [this] { model_.clearSearch(); });
    row->addWidget(clear_);
    settings_ = plainButton("settingsButton", header);
    settings_->setIconSize(QSize(15, 15));
    settings_->setToolTip(KeyGlyphs::linuxText(QStringLiteral("Tandle Settings (⌘,)")));
    connect(settings_, &QToolButton::clicked, this, [this] { model_.openSettings(); });
    row->addWidget(settings_);
}

// The menu-bar icon style's picture: its own colours for a colour style, else tinted in the
// secondary colour; redrawn when the stored style or the theme changes.
void SpotlightHUDView::syncHeaderIcon() {
    const ThemePalette palette = ThemePalette::forSetting(model_.appTheme(), this->palette());
    const QString key =
        model_.menuBarIconStyle() + model_.appTheme() + palette.secondary().name(QColor::HexArgb);
    if (key == headerIconKey_)
        return;
    headerIconKey_ = key;
    const qreal ratio = devicePixelRatioF();
    magnifier_->setPixmap(
        SymbolIcons::pixmap(QStringLiteral("magnifyingglass"), 17, palette.accent(), ratio));
    clear_->setIcon(
        SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), palette.secondary(), 13));
    const QPixmap picture =
        menuBarPicture(model_.menuBarIconStyle(), 15, palette.secondary(), ratio);
    settings_->setIcon(QIcon(picture));
}

} // namespace tandle
