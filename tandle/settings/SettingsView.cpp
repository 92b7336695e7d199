/*
 * Shows the settings pages in a tab widget and keeps its selection and the stored tab in step,
 * both ways. A click on a tab stores the choice; a shortcut only stores it, and the change signal
 * from the defaults then brings the page forward through showStoredTab(). Tab positions double as
 * indexes into allSettingsTabs, so tabs must be added in that order and not moved.
 */
#include "tandle/settings/SettingsView.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/settings/GeneralTab.h"
#include "tandle/settings/PrivacyTab.h"
#include "tandle/settings/SettingsForm.h"
#include "tandle/settings/SettingsModel.h"
#include "tandle/settings/ShortcutsTab.h"
#include "tandle/settings/StorageTab.h"
#include "tandle/system/AccessibilityAccess.h"

#include <QGuiApplication>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tandle {

namespace {

// A page whose contents come later: an empty form.
QWidget* emptyPage(SettingsTab tab) {
    auto* page = new QWidget;
    page->setObjectName(rawValue(tab) + QStringLiteral("Page"));
    return page;
}

} // namespace

SettingsView::SettingsView(SettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), tabs_(new QTabWidget(this)), general_(new GeneralTab(model)) {
    // These are the class constants, which hide QWidget's functions of the same names.
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(tabs_);

    // A tab without its services still gets an empty page, so each index keeps matching
    // allSettingsTabs.
    for (SettingsTab tab : allSettingsTabs) {
        QWidget* page =
            tab == SettingsTab::general     ? settings_form::page(general_)
            : tab == SettingsTab::shortcuts ? settings_form::page(new ShortcutsTab(model_))
            : tab == SettingsTab::privacy
                ? settings_form::page(new PrivacyTab(model_, model_.privacy()))
            : tab == SettingsTab::storage && model_.storage()
                ? settings_form::page(new StorageTab(*model_.storage(), model_.defaults()))
                : emptyPage(tab);
        tabs_->addTab(page, SymbolIcons::icon(symbolName(tab), settings_form::primary(*this), 16),
                      controlText(title(tab)));
    }
    // Adding the first tab already made it current. The handler below is connected only after that
    // and after the stored page is shown, so building the view does not overwrite the stored
    // choice.
    showStoredTab();
    // The user's pick is stored; the stored value picks the page, whoever wrote it.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        const SettingsTab tab = allSettingsTabs[std::size_t(index)];
        // The defaults' change signal leads back to showStoredTab(), which finds this index
        // already current and stops there.
        model_.selectTab(tab);
        pageCameOnScreen(tab);
    });
    connect(&model_.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(defaults::settingsSelectedTab))
            showStoredTab();
    });

    // Ctrl+1 to Ctrl+4 while the window is active; nothing of them shows.
    const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};
    // `digits` is indexed by tab position, so a fifth tab would need a fifth key.
    for (std::size_t i = 0; i < allSettingsTabs.size(); ++i) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | digits[i]), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, tab = allSettingsTabs[i]] { model_.selectTab(tab); });
    }

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    applicationDidBecomeActive();
            });
}

SettingsView::~SettingsView() = default;

SettingsTab SettingsView::shownTab() const {
    return allSettingsTabs[std::size_t(tabs_->currentIndex())];
}

void SettingsView::showStoredTab() {
    const SettingsTab tab = model_.selectedTab();
    const int index = int(std::find(allSettingsTabs.begin(), allSettingsTabs.end(), tab) -
                          allSettingsTabs.begin());
    // Ends the round trip after a click and spares a page that is already showing a second
    // refresh.
    if (tabs_->currentIndex() == index)
        return;
    {
        // Showing an unknown stored name as General must not rewrite it.
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(index);
    }
    // The blocked signal kept the currentChanged handler from running, so its remaining step is
    // done here.
    pageCameOnScreen(tab);
}

// While the view is being built or is hidden this does nothing; showEvent() calls it again once
// the page can be seen, so the Accessibility grant is fresh whenever the Privacy page appears.
void SettingsView::pageCameOnScreen(SettingsTab tab) {
    if (tab == SettingsTab::privacy && isVisible())
        model_.accessibility().refresh();
}

void SettingsView::applicationDidBecomeActive() {
    model_.applicationDidBecomeActive();
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.viewVisibilityChanged();
    pageCameOnScreen(shownTab());
}

void SettingsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    model_.viewVisibilityChanged();
}

} // namespace tandle
