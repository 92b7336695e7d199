/*
 * Draws the settings window page by page into image files, using a temporary settings file, a
 * fixture history and services that do nothing. One view and one model serve all the pictures: the
 * code selects a tab or opens a popup through the model or the widgets, takes a picture and then
 * undoes what would show in the next one. The picture helper handles pending events, widens the
 * canvas to hold open popups and renders the widgets directly. Each failed write adds one to the
 * returned count.
 */
#include "GallerySettings.h"

#include "GalleryHistory.h"
#include "GalleryWindows.h"

#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tandle/platform/AccessibilityTrust.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/GlobalHotkeys.h"
#include "tandle/platform/LoginItem.h"
#include "tandle/platform/RunningApplications.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/platform/Workspace.h"
#include "tandle/presentation/Dialogs.h"
#include "tandle/settings/ExcludedAppsEditor.h"
#include "tandle/settings/MenuBarIconCard.h"
#include "tandle/settings/MenuBarIconPicker.h"
#include "tandle/settings/SettingsModel.h"
#include "tandle/settings/SettingsView.h"
#include "tandle/settings/ShortcutRecorderView.h"
#include "tandle/shell/UpdaterManager.h"
#include "tandle/system/AccessibilityAccess.h"
#include "tandle/system/HotkeyCenter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace tandle::gallery {

namespace {

// The settings window's services with nothing behind them: the gallery only draws.
struct QuietSettings final : LoginItem, Workspace, SettingsUpdater, AccessibilityTrust {
    // Updates as this build offers them.
    const bool updatesAvailable = UpdaterManager::isUsableFeed(UpdaterManager::buildFeedAddress());
    // The two published values are handed out by reference, so they must live as long as the
    // settings model that watches them. canCheck starts from updatesAvailable, which therefore has
    // to stay declared above it: members are initialised in declaration order.
    Published<bool> automatic{true};
    Published<bool> canCheck{updatesAvailable};

    LoginItemStatus status() const override { return LoginItemStatus::enabled; }
    bool registerItem() override { return true; }
    bool unregisterItem() override { return true; }
    QUrl settingsPage() const override { return {}; }
    void openURL(const QUrl&) override {}
    std::optional<LaunchCommand> terminalApplication() override { return std::nullopt; }
    std::optional<LaunchCommand> textEditorApplication() override { return std::nullopt; }
    bool launchApplication(const LaunchCommand&) override { return false; }
    void selectFile(const QString&, const QString&) override {}
    QImage runningApplicationIcon(const QString&) override { return {}; }
    QImage installedApplicationIcon(const QString&) override { return {}; }
    bool isAvailable() const override { return updatesAvailable; }
    Published<bool>& automaticallyChecksForUpdates() override { return automatic; }
    Published<bool>& canCheckForUpdates() override { return canCheck; }
    // Sets the same object that automaticallyChecksForUpdates() hands out, so a switch bound to it
    // sees its own change.
    void setAutomaticallyChecksForUpdates(bool on) override { automatic.set(on); }
    void checkForUpdates() override {}
    bool isTrusted() override { return true; }
};

// Global keys that take every chord and never fire.
struct QuietHotkeys final : GlobalHotkeys {
    // Every chord gets the same registration number. That works because unregisterHotkey() ignores
    // the number and the press callback is dropped.
    std::optional<Registration> registerHotkey(HotkeyChord, HotkeyId, HotkeyPress) override {
        return 1;
    }
    void unregisterHotkey(Registration) override {}
};

// A few applications on screen for the exclusion menu.
struct QuietRunning final : RunningApplications {
    QList<RunningApplication> list() override {
        // org.example.Notes is also in the exclusion list that saveSettingsShots() stores, so the
        // menu is built with one application that is already excluded.
        return {{QStringLiteral("org.kde.kate"), QStringLiteral("Kate")},
                {QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor")},
                {QStringLiteral("org.example.Notes"), QString::fromUtf8("ملاحظات")},
                {QStringLiteral("org.example.Sketch"), QString::fromUtf8("Sketch 🌱")}};
    }
};

// Alerts nobody answers: the gallery never clears.
struct NoDialogs final : Dialogs {
    AlertAnswer run(const Alert&) override { return {}; }
    bool isModalUp() const override { return false; }
};

// The view and any popup of it on one picture.
bool saveSettingsShot(QWidget& view, const QString& path) {
    // Several rounds, because handling one event can post others, such as a layout followed by a
    // repaint. The executor is not drained here; that is left to the caller.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    visitWindow(view, path);
    const QPoint origin = view.mapToGlobal(QPoint(0, 0));
    // Starts as exactly the view, with no margin, and grows only when a popup reaches past it.
    // With the view at (40, 40), a popup at (30, 300) lands at (-10, 260), and the picture becomes
    // 10 pixels wider on the left.
    QRect canvas = view.rect();
    std::vector<QWidget*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() == Qt::Popup) {
            popups.push_back(widget);
            canvas |= widget->geometry().translated(-origin);
        }
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QApplication::palette().color(QPalette::Window));
    QPainter painter(&image);
    // The offset goes to render(), not to the painter: a graphics effect inside is drawn in
    // device coordinates and would be cut.
    view.render(&painter, -canvas.topLeft(), QRegion(),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    for (QWidget* popup : popups)
        popup->render(&painter, popup->geometry().topLeft() - origin - canvas.topLeft(), QRegion(),
                      QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return image.save(path);
}

} // namespace

int saveSettingsShots(const QString& stem, const QString& theme) {
    // Order matters from here to the view: later objects hold references to earlier ones, and
    // locals are destroyed in reverse, so the view and the model go before the services, and the
    // folder goes last.
    QTemporaryDir dir;
    auto defaults = UserDefaults::openFile(dir.filePath(QStringLiteral("settings.ini")));
    defaults->set(QStringLiteral("appTheme"), theme);
    FakeClock clock;
    ManualExecutor executor{&clock};
    QuietSettings quiet;
    AccessibilityAccess accessibility(quiet, executor);
    QuietHotkeys hotkeys;
    HotkeyCenter hotkey(*defaults, hotkeys, executor);
    // Passed on by address just below, so it has to outlive the model.
    Published<bool> folderAccess{false};
    PrivacyServices privacy;
    privacy.screenshotFolderAccess = &folderAccess;
    privacy.runningApplications = std::make_shared<QuietRunning>();
    privacy.privacyPolicy = QUrl(QStringLiteral("https://example.org/privacy"));
    // Stored before the model is built. Vault is not among the running applications and Notes is,
    // so the list holds one entry of each kind.
    defaults->set(QString::fromLatin1(defaults::excludedAppsJSON),
                  QStringLiteral(R"([{"bundleIdentifier":"org.example.Vault","name":"Vault"},)"
                                 R"({"bundleIdentifier":"org.example.Notes","name":"ملاحظات"}])"));
    // A history with texts, images and a tag, for the Storage page.
    const std::filesystem::path history = dir.filePath(QStringLiteral("history")).toStdString();
    HistoryStore store(history, HistoryStore::noLimit, executor, clock);
    store.load();
    const std::filesystem::path files = dir.filePath(QStringLiteral("files")).toStdString();
    // The fixture's own files get a folder beside the store's, so the two do not mix.
    std::filesystem::create_directories(files);
    fillHistory(store, clock, files);
    // Runs what loading and filling have queued, so the model starts on a finished history.
    executor.drain();
    NoDialogs noDialogs;
    SettingsModel model(
        SettingsServices{.defaults = *defaults,
                         .loginItem = quiet,
                         .workspace = quiet,
                         .updater = [&]() -> SettingsUpdater& { return quiet; },
                         .accessibility = [&]() -> AccessibilityAccess& { return accessibility; },
                         .hidePanels = {},
                         .updateStatusTitle = {},
                         .refreshMenuBarIcon = {},
                         .shortVersion = UpdaterManager::buildVersion(),
                         .build = UpdaterManager::buildNumber(),
                         .supportPage = QUrl(QStringLiteral("https://example.org/support")),
                         .hotkey = &hotkey,
                         .executor = &executor,
                         .privacy = privacy,
                         .storage = StorageServices{store, executor, noDialogs, {}, {}}});
    SettingsView view(model);
    view.move(40, 40);
    view.show();

    int failures = 0;
    for (SettingsTab tab : allSettingsTabs) {
        model.selectTab(tab);
        if (tab == SettingsTab::storage) {
            // The scan, then the ring's short easing.
            executor.drain();
            // The easing runs in real time, which draining the executor does not advance, so
            // events are handled until 400 ms have passed.
            QElapsedTimer easing;
            easing.start();
            while (easing.elapsed() < 400)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // A failed write gives true, which adds 1; a written picture adds 0.
        failures +=
            !saveSettingsShot(view, stem + QStringLiteral("-settings-") + rawValue(tab) + ".png");
    }
    // The excluded applications further down the Privacy page, with the menu open.
    model.selectTab(SettingsTab::privacy);
    // When the page has no such editor, this picture is skipped and not counted as a failure.
    if (auto* editor = view.findChild<ExcludedAppsEditor*>()) {
        if (auto* page = qobject_cast<QScrollArea*>(view.tabs().currentWidget()))
            page->ensureWidgetVisible(editor, 0, 40);
        // Lets the scrolling and layout take effect before the maximum of the inner lists is read.
        QCoreApplication::processEvents();
        // The user's own rows, under the built-in ones.
        for (auto* list : editor->findChildren<QScrollArea*>())
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QToolButton& button = editor->menuButton();
        // popup() returns at once, where exec() would block until the menu closed, so the picture
        // can be taken with the menu open. The point is the button's lower left corner.
        editor->menu().popup(button.mapToGlobal(QPoint(0, button.height())));
        failures +=
            !saveSettingsShot(view, stem + QStringLiteral("-settings-privacy-exclusions.png"));
        // A menu left open would still be a visible popup and would be painted into the next
        // picture too.
        editor->menu().hide();
    }
    model.selectTab(SettingsTab::general);
    // The chooser opens through the model's flag rather than a click, and the flag is cleared
    // after the picture so that it does not cover the Shortcuts page.
    model.isShowingIconPickerPopover.set(true);
    failures += !saveSettingsShot(view, stem + QStringLiteral("-settings-icon-chooser.png"));
    model.isShowingIconPickerPopover.set(false);

    // The other card chosen and the modifier cap recording.
    defaults->set(QStringLiteral("displayStyle"), QStringLiteral("compact"));
    // The display style changes only now, after the other pictures, so they keep the earlier
    // style.
    model.selectTab(SettingsTab::shortcuts);
    if (auto* recorder = view.findChild<ShortcutRecorderView*>())
        recorder->model().modifierCapTapped();
    failures += !saveSettingsShot(view, stem + QStringLiteral("-settings-shortcuts-recording.png"));
    // Ends the recording before the view, the model and the hotkey centre are destroyed. The
    // recorder is looked up again because events have been handled since the first search.
    if (auto* recorder = view.findChild<ShortcutRecorderView*>())
        recorder->model().cancel();
    return failures;
}

} // namespace tandle::gallery
