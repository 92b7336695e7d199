/*
 * Builds a settings page section by section and keeps its controls in step with the stored values.
 * Data runs in a loop: a user's change goes to the defaults store or to a model action, and the
 * change signals of the store, the launch status and the updater lead back to refresh. refresh
 * rereads the state behind the controls and sets them with their signals blocked, so showing a
 * value does not write it again. The section builders must all have run before the first refresh,
 * which uses the widgets they create.
 */
#include "tandle/settings/GeneralTab.h"

#include "core/paste/PasteDelimiter.h"
#include "tandle/look/AppTheme.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/settings/MenuBarIconCard.h"
#include "tandle/settings/MenuBarIconPicker.h"
#include "tandle/settings/SettingsForm.h"
#include "tandle/settings/SettingsModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tandle {

namespace {

// Serves for setting names, for widget object names and for default values kept as plain C
// strings, so the text must be Latin-1.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Passes the length along because a string view need not end in a null character.
QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A row of a label and a control at its trailing edge.
QHBoxLayout* labelledRow(const QString& title, QWidget* control) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(title));
    row->addStretch(1);
    row->addWidget(control);
    return row;
}

} // namespace

GeneralTab::GeneralTab(SettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), form_(new QVBoxLayout(this)) {
    form_->setContentsMargins(20, 12, 20, 20);
    form_->setSpacing(6);
    // The calls fix the order of the sections from top to bottom. They also fill the widget
    // pointers that refresh uses without a null check, so a builder cannot be moved behind the
    // refresh at the end.
    addStartup();
    addUpdates();
    addAppearance();
    addMenuBar();
    addMultiPaste();
    addFeedback();
    form_->addStretch(1);

    // Whatever writes a setting, the page shows it.
    connect(&model_.defaults(), &UserDefaults::changed, this, [this] { refresh(); });
    // Accepts any arguments and ignores them, so one handler fits signals that carry different
    // values; refresh reads the current state itself.
    auto redraw = [this](auto&&...) { refresh(); };
    connections_.push_back(model_.launchStatus.changed.connect(redraw));
    connections_.push_back(
        model_.updater().automaticallyChecksForUpdates().changed.connect(redraw));
    connections_.push_back(model_.updater().canCheckForUpdates().changed.connect(redraw));
    // The controls were created without their stored values; this first pass fills them in.
    refresh();
}

GeneralTab::~GeneralTab() = default;

// Creates a check box that writes straight to one Boolean setting and enters it in bound_, from
// where refresh reads the setting back. Both the handler and the entry keep the bare pointer to
// the name, so it must outlive the page, as the constants passed here do. The caller places the
// box in a layout.
QCheckBox* GeneralTab::boundCheckBox(const QString& title, const char* name, bool fallback) {
    auto* box = new QCheckBox(controlText(KeyGlyphs::linuxText(title)));
    box->setObjectName(key(name));
    connect(box, &QCheckBox::toggled, this,
            [this, name](bool on) { model_.defaults().set(key(name), on); });
    bound_.push_back({box, name, fallback});
    return box;
}

void GeneralTab::addStartup() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("Startup"));
    launchAtLogin_ = new QCheckBox(controlText(QStringLiteral("Launch Tandle at login")));
    launchAtLogin_->setObjectName(QStringLiteral("launchAtLogin"));
    // The choice goes to the model rather than to a key. What the box shows afterwards is worked
    // out in refresh from launchStatus, not from the click.
    connect(launchAtLogin_, &QCheckBox::toggled, this,
            [this](bool on) { model_.setLaunchAtLogin(on); });
    rows->addWidget(launchAtLogin_);

    // The hint is a widget of its own, not just a layout, so that refresh can show or hide the
    // icon, text and button together.
    approvalRow_ = new QWidget;
    approvalRow_->setObjectName(QStringLiteral("approvalHint"));
    auto* hint = new QHBoxLayout(approvalRow_);
    hint->setContentsMargins(0, 0, 0, 0);
    hint->setSpacing(6);
    auto* warning = new QLabel;
    warning->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 11,
                                           QColor(0xFF9500), devicePixelRatioF()));
    hint->addWidget(warning);
    hint->addWidget(
        settings_form::label(KeyGlyphs::linuxText(QString::fromUtf8(approvalHint)), 11, true));
    hint->addStretch(1);
    auto* open = new QPushButton(controlText(QStringLiteral("Open…")));
    open->setObjectName(QStringLiteral("openLoginItems"));
    open->setFlat(true);
    open->setCursor(Qt::PointingHandCursor);
    open->setForegroundRole(QPalette::Link);
    connect(open, &QPushButton::clicked, this, [this] { model_.openLoginItemsSettings(); });
    hint->addWidget(open);
    rows->addWidget(approvalRow_);
}

void GeneralTab::addUpdates() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("Updates"));
    automaticUpdates_ =
        new QCheckBox(controlText(QStringLiteral("Automatically check for updates")));
    automaticUpdates_->setObjectName(QStringLiteral("automaticUpdates"));
    // The updater holds this setting, so the box stays out of bound_ and refresh asks the updater
    // for its value.
    connect(automaticUpdates_, &QCheckBox::toggled, this,
            [this](bool on) { model_.updater().setAutomaticallyChecksForUpdates(on); });
    rows->addWidget(automaticUpdates_);

    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* version = settings_form::label(model_.versionLine(), 12);
    version->setObjectName(QStringLiteral("versionLine"));
    column->addWidget(version);
    column->addWidget(
        settings_form::label(QStringLiteral("Direct Distribution Edition"), 11, true));
    row->addLayout(column);
    row->addStretch(1);
    checkForUpdates_ = new QPushButton(controlText(QStringLiteral("Check for Updates…")));
    checkForUpdates_->setObjectName(QStringLiteral("checkForUpdates"));
    connect(checkForUpdates_, &QPushButton::clicked, this,
            [this] { model_.updater().checkForUpdates(); });
    row->addWidget(checkForUpdates_);
    rows->addLayout(row);
    // Nothing ever checks in a build without a feed: neither control promises otherwise.
    if (!model_.updater().isAvailable()) {
        // Set once here, since refresh changes only this box's tick. The button's enabled state is
        // left to refresh, which takes it from canCheckForUpdates.
        automaticUpdates_->setEnabled(false);
        automaticUpdates_->setToolTip(QString::fromUtf8(updatesUnavailableTip));
        checkForUpdates_->setToolTip(QString::fromUtf8(updatesUnavailableTip));
    }
}

void GeneralTab::addAppearance() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("Appearance"));
    theme_ = new QComboBox;
    theme_->setObjectName(key(defaults::appTheme));
    // Each entry carries the theme's raw value as item data. That value is what gets stored and
    // what refresh searches for, so the order and the wording of the entries can change without
    // touching saved settings.
    for (AppTheme theme : allAppThemes)
        theme_->addItem(SymbolIcons::icon(symbolName(theme), settings_form::primary(*this), 14),
                        KeyGlyphs::linuxText(displayName(theme)), rawValue(theme));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so a
    // selection made by refresh is not taken for a new choice.
    connect(theme_, &QComboBox::activated, this, [this](int index) {
        model_.defaults().set(key(defaults::appTheme), theme_->itemData(index).toString());
    });
    rows->addLayout(labelledRow(QStringLiteral("Theme"), theme_));
    rows->addWidget(boundCheckBox(QStringLiteral("Show when each item was copied"),
                                  defaults::showTimestamps, defaults::showTimestampsDefault));
}

void GeneralTab::addMenuBar() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("Menu Bar"),
                                                  QString::fromUtf8(menuBarFooter));
    iconCard_ = new MenuBarIconCard(model_);
    iconCard_->setObjectName(QStringLiteral("menuBarIconCard"));
    rows->addLayout(labelledRow(QStringLiteral("Icon"), iconCard_));
    rows->addWidget(boundCheckBox(QStringLiteral("Animate icon on new clipboard item"),
                                  defaults::animateMenuBarIcon,
                                  defaults::animateMenuBarIconDefault));
    // Unlike the animation box above, this one writes through a model action, so it cannot use
    // boundCheckBox and has its own step in refresh.
    showPasteboardText_ = new QCheckBox(controlText(
        KeyGlyphs::linuxText(QStringLiteral("Show clipboard text preview in menu bar"))));
    showPasteboardText_->setObjectName(key(defaults::showPasteboardText));
    connect(showPasteboardText_, &QCheckBox::toggled, this,
            [this](bool on) { model_.setShowPasteboardText(on); });
    rows->addWidget(showPasteboardText_);
}

void GeneralTab::addMultiPaste() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("Multi-Paste"),
                                                  QString::fromUtf8(multiPasteFooter));
    delimiter_ = new QComboBox;
    delimiter_->setObjectName(key(defaults::pasteAllDelimiter));
    // As with the themes, the raw value travels as item data: the label is only for display, and
    // the selected index is never stored.
    for (PasteDelimiter delimiter : allPasteDelimiters)
        delimiter_->addItem(text(displayName(delimiter)), text(rawValue(delimiter)));
    connect(delimiter_, &QComboBox::activated, this, [this](int index) {
        model_.defaults().set(key(defaults::pasteAllDelimiter),
                              delimiter_->itemData(index).toString());
    });
    rows->addLayout(labelledRow(QStringLiteral("Join items with"), delimiter_));
}

void GeneralTab::addFeedback() {
    QVBoxLayout* rows = settings_form::addSection(*form_, QStringLiteral("Feedback & Support"));
    // The whole row is the button: its labels let clicks through.
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("sendFeedback"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A push button takes its size from its own text and icon, not from a layout placed inside it,
    // so the row's height has to be given here.
    button->setMinimumHeight(24);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    auto* envelope = new QLabel;
    envelope->setPixmap(SymbolIcons::pixmap(QStringLiteral("envelope"), 14,
                                            settings_form::primary(*this), devicePixelRatioF()));
    row->addWidget(envelope);
    row->addWidget(new QLabel(QStringLiteral("Send Feedback…")));
    row->addStretch(1);
    auto* arrow = new QLabel;
    arrow->setPixmap(SymbolIcons::pixmap(QStringLiteral("arrow.up.right"), 10,
                                         settings_form::secondary(*this), devicePixelRatioF()));
    row->addWidget(arrow);
    // The labels become children of the button when they are added to its layout. The loop must
    // therefore follow the last addWidget; a label added later would still receive the mouse
    // itself.
    for (QLabel* label : button->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!model_.hasSupportPage())
        button->setToolTip(QStringLiteral("This build names no support page."));
    // Read once while the page is built; refresh does not look at it again.
    button->setEnabled(model_.hasSupportPage());
    connect(button, &QPushButton::clicked, this, [this] { model_.openSupportPage(); });
    rows->addWidget(button);
}

// Can be called at any time after construction and as often as needed. Each signal blocker lives
// in its own small scope, so a control is silent only while it is being set. Without the blockers,
// setChecked would emit toggled and write the value just read back to its source.
void GeneralTab::refresh() {
    UserDefaults& d = model_.defaults();
    {
        const QSignalBlocker block(launchAtLogin_);
        launchAtLogin_->setChecked(SettingsModel::launchToggleIsOn(model_.launchStatus.get()));
    }
    approvalRow_->setVisible(SettingsModel::showsApprovalHint(model_.launchStatus.get()));
    {
        const QSignalBlocker block(automaticUpdates_);
        // Without an available updater the box shows as off, even if the updater's own setting
        // says on.
        automaticUpdates_->setChecked(model_.updater().isAvailable() &&
                                      model_.updater().automaticallyChecksForUpdates().get());
    }
    checkForUpdates_->setEnabled(model_.updater().canCheckForUpdates().get());
    {
        // The stored string is first turned into a theme and then back into that theme's raw
        // value, so the search uses a value in the form the entries carry and not the raw stored
        // text.
        const AppTheme theme =
            appThemeForSetting(d.string(key(defaults::appTheme), key(defaults::appThemeDefault)));
        const QSignalBlocker block(theme_);
        theme_->setCurrentIndex(theme_->findData(rawValue(theme)));
    }
    // Reads each box with the default it was registered with. A check box added through
    // boundCheckBox needs no further code here.
    for (const Bound& b : bound_) {
        const QSignalBlocker block(b.box);
        b.box->setChecked(d.boolean(key(b.key), b.fallback));
    }
    {
        const QSignalBlocker block(showPasteboardText_);
        showPasteboardText_->setChecked(
            d.boolean(key(defaults::showPasteboardText), defaults::showPasteboardTextDefault));
    }
    {
        // The string view made below only borrows these bytes, so the array is kept in a variable
        // until the delimiter has been worked out.
        const QByteArray stored =
            d.string(key(defaults::pasteAllDelimiter), key(defaults::pasteAllDelimiterDefault))
                .toUtf8();
        const PasteDelimiter delimiter =
            pasteDelimiterFromStoredValue(std::string_view(stored.constData(), stored.size()));
        const QSignalBlocker block(delimiter_);
        delimiter_->setCurrentIndex(delimiter_->findData(text(rawValue(delimiter))));
    }
    // The card asks the model for the style each time it paints, so a repaint is enough to show a
    // new one.
    iconCard_->update();
}

} // namespace tandle
