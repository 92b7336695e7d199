#include "tandle/shell/AppDelegateRuntime.h"

#include "core/support/Clock.h"
#include "tandle/links/NetworkLinkFetcher.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/links/WebMetadataDiskCache.h"
#include "tandle/platform/AccessibilityTrustX11.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/FolderChooserDialog.h"
#include "tandle/platform/FontWarmUp.h"
#include "tandle/platform/ImagePluginWarmUp.h"
#include "tandle/platform/InotifyFolderWatch.h"
#include "tandle/platform/PlatformFactory.h"
#include "tandle/platform/TrashFreedesktop.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/platform/X11Hotkeys.h"
#include "tandle/platform/X11KeyWatcher.h"
#include "tandle/platform/XdgAutostart.h"
#include "tandle/popover/ScreenshotAccessBanner.h"
#include "tandle/settings/ShortcutRecorderView.h"
#include "tandle/shell/AppDelegate.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/AppEvents.h"
#include "tandle/shell/IdleSteps.h"
#include "tandle/shell/OnboardingScreenshotAccess.h"
#include "tandle/shell/OnboardingWindowController.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/shell/QuitSettling.h"
#include "tandle/shell/SettingsRuntime.h"
#include "tandle/shell/SettingsShortcut.h"
#include "tandle/shell/StatusItem.h"
#include "tandle/shell/UpdateFeedAlert.h"
#include "tandle/shell/UpdaterManager.h"
#include "tandle/system/AccessibilityAccess.h"
#include "tandle/system/AppIconCache.h"
#include "tandle/system/HotkeyCenter.h"
#include "tandle/system/MemoryCoordinator.h"
#include "tandle/system/MemoryPressurePSI.h"
#include "tandle/system/PasteQueueMonitor.h"
#include "tandle/system/PasteStackHUDController.h"
#include "tandle/system/RelativeTimeText.h"
#include "tandle/system/StackHotkeyManager.h"
#include "tandle/system/ThumbnailCache.h"
#include "tandle/system/ThumbnailViewSource.h"
#include "tandle/toast/ToastPresenter.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cassert>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(runtimeLog, "Shell")

AppDelegateRuntime* sharedRuntime = nullptr;

} // namespace

AppDelegateRuntime::AppDelegateRuntime(QApplication& app)
    : app_(app), executor_(&app), defaults_(UserDefaults::openStandard()),
      trust_(std::make_unique<AccessibilityTrustX11>()),
      toasts_(std::make_unique<ToastPresenter>(executor_)),
      memoryPressure_(std::make_unique<MemoryPressurePSI>()),
      memory_(std::make_unique<MemoryCoordinator>(
          executor_, *memoryPressure_,
          MemoryCoordinator::Caches{ThumbnailCache::shared(), AppIconCache::shared(),
                                    [this] {
                                        // Nothing to empty before the first preview.
                                        if (linkPreviews_)
                                            linkPreviews_->clearMemoryCache();
                                    },
                                    MemoryCoordinator::defaultReleaseFreeMemory,
                                    [this] {
                                        if (environment_)
                                            environment_->store.releaseMemory();
                                    },
                                    [this] {
                                        if (panels_)
                                            panels_->releaseHiddenWindows();
                                    }})) {
    AppEnvironment::setSharedFactory([this] {
        return std::make_unique<AppEnvironment>(AppEnvironment::Options{
            AppEnvironment::defaultHistoryFolder(), executor_, SystemClock::shared(), *defaults_,
            *toasts_, makeClipboard(), makeFrontmostApplication(),
            std::make_unique<FolderChooserDialog>(), std::make_unique<TrashFreedesktop>(),
            std::make_unique<InotifyFolderWatch>()});
    });
    hotkeys_ = X11Hotkeys::open();
    if (hotkeys_) {
        hotkeyCenter_ = std::make_unique<HotkeyCenter>(*defaults_, *hotkeys_, executor_);
        // From the summon key's press on, the keys typed belong to the panel it brings up.
        hotkeyCenter_->onPress = [this] {
            if (environment_)
                panels().presenter().summonPressed();
        };
    } else {
        qCWarning(runtimeLog) << "No X display for global hot keys: the summon shortcut is off.";
    }

    AppDelegateServices s;
    s.takeEnvironment = [this]() -> PasteStack& {
        AppEnvironment& environment = AppEnvironment::shared();
        environment_ = &environment;
        if (!stackHUD_)
            buildStackHUD();
        return environment.pasteStack;
    };
    s.memoryIsMonitoring = [this] { return memory_->isMonitoring(); };
    s.startMemoryMonitoring = [this] { memory_->startMonitoring(); };
    s.memoryHandleResignActive = [this] { memory_->handleAppResignedActive(); };
    s.startMonitor = [] { AppEnvironment::shared().monitor.start(); };
    s.startScreenshots = [] { AppEnvironment::shared().screenshots.startWatching(); };
    s.setOnPasteboardChange = [](AppDelegateServices::PreviewHandler handler) {
        AppEnvironment::shared().monitor.onPasteboardChange = std::move(handler);
    };
    s.setOnInsert = [](std::function<void()> handler) {
        AppEnvironment::shared().store.onInsert = std::move(handler);
    };
    s.readPasteboardPreview = [](AppDelegateServices::PreviewHandler handler) {
        AppEnvironment::shared().pasteboard().readContents(
            std::chrono::milliseconds(1000), [handler](const ClipboardContents& contents) {
                const bool hasImage = !contents.png.isEmpty() || !contents.tiff.isEmpty() ||
                                      !contents.otherImage.isEmpty();
                handler(PasteboardPreview::of(contents.types, contents.fileUrls, hasImage,
                                              contents.string));
            });
    };
    s.pruneMissingFiles = [] { return AppEnvironment::shared().store.pruneMissingFiles().size(); };
    s.pruneOlderThan = [](double maxAge) {
        return AppEnvironment::shared().store.pruneOlderThan(maxAge);
    };
    if (hotkeyCenter_) {
        s.setHotkeyTrigger = [this](std::function<void()> trigger) {
            hotkeyCenter_->onTrigger = std::move(trigger);
        };
        s.registerHotkey = [this] { hotkeyCenter_->registerHotkey(); };
    }
    s.showToast = [this](const QString& message, double seconds) {
        toasts_->show(message, seconds);
    };
    s.showStackHUD = [this] { stackHUD_->show(); };
    s.hideStackHUD = [this] { stackHUD_->hide(); };
    s.showOnboarding = [this] { onboarding().show(); };
    s.onboardingWindow = [this]() -> QWidget* {
        return onboarding_ ? onboarding_->window() : nullptr;
    };
    // Without a usable feed address the updater can never check: the entry stays disabled and
    // says so.
    s.checkForUpdatesText = UpdaterManager::menuEntryFor(UpdaterManager::buildFeedAddress()).title;
    if (UpdaterManager::isUsableFeed(UpdaterManager::buildFeedAddress())) {
        s.checkForUpdates = [this] { updater().checkForUpdates(); };
        s.startUpdater = [this] { updater(); };
    }
    s.openSettings = [this] { settings().show(); };
    wirePanels(s);
    s.modalWindow = [] { return QApplication::activeModalWidget(); };
    s.keyWindow = [] { return QApplication::activeWindow(); };
    s.quit = [this] { quit(QStringLiteral("Quit from the tray")); };
    delegate_ = std::make_unique<AppDelegate>(std::move(s), *defaults_, executor_);
    quitting_ = std::make_unique<QuitSettling>(
        QuitSettling::Hooks{[] { QCoreApplication::quit(); },
                            [this](std::size_t filesLeft) { showSaving(filesLeft); }});
    forwardApplicationEvents();
    settingsShortcut_ = std::make_unique<SettingsShortcut>([this] { settings().show(); });
    app_.installEventFilter(settingsShortcut_.get());
    firstShowWarmUp_ = std::make_unique<IdleSteps>(
        std::vector<std::function<void()>>{[this] { warmUpChosenPresentation(); },
                                           // Looking up frees many small blocks.
                                           [this] { memory_->releaseFreeMemory(); }},
        // Once the chosen panel is built, its first show is over.
        [this] {
            return !panels_ || !panels_->presenter().panelFor(storedDisplayStyle(*defaults_));
        });
    // Another presentation chosen: its first show is readied in turn.
    QObject::connect(defaults_.get(), &UserDefaults::changed, firstShowWarmUp_.get(),
                     [this](const QString& key) {
                         if (key == QLatin1String(defaults::displayStyle))
                             firstShowWarmUp_->start();
                     });
    sharedRuntime = this;
}

AppDelegateRuntime::~AppDelegateRuntime() {
    // The panels and the settings window call back into the delegate and the memory
    // coordinator: they go first.
    app_.removeEventFilter(settingsShortcut_.get());
    settings_.reset();
    firstShowWarmUp_.reset();
    panels_.reset();
    // Background work hands its answer back through executor_, which goes with this object:
    // what still runs ends first. Work that keeps the user's data (a history write, an image
    // import) is waited for whole; a read or conversion for an answer nobody wants now stops.
    executor_.beginEnding();
    executor_.waitForBackgroundWork();
    if (sharedRuntime == this)
        sharedRuntime = nullptr;
}

void AppDelegateRuntime::wirePanels(AppDelegateServices& s) {
    s.togglePanel = [this](bool fromStatusItem) {
        panels().presenter().togglePanel(fromStatusItem);
    };
    s.togglePopoverFromStatusItem = [this] { panels().presenter().togglePopoverFromStatusItem(); };
    s.hidePanels = [this](bool reactivate) {
        if (panels_)
            panels_->presenter().hidePanels(reactivate);
    };
    s.isSidePanelVisible = [this] { return panels_ && panels_->isSidePanelVisible(); };
    s.panelAwaitsKey = [this] {
        // While the summon key's keys are held, a panel is on its way: a deactivation told now
        // is the one of the hide before (the user went back to the window behind), told late.
        return panels_ &&
               (panels_->presenter().awaitsKey() || panels_->presenter().panelHasKeyboard() ||
                panels_->presenter().isSummoning());
    };
    s.placeSidePanel = [this] {
        if (panels_)
            panels_->presenter().sidePanelEdgeDidChange();
    };
    s.clampToScreen = [this] {
        if (panels_)
            panels_->presenter().clampToScreen();
    };
    s.previewWindow = [this]() -> QWidget* { return panels_ ? panels_->previewWindow() : nullptr; };
    s.textEditorWindow = [this]() -> QWidget* {
        return panels_ ? panels_->textEditorWindow() : nullptr;
    };
}

WebMetadataCache& AppDelegateRuntime::linkPreviews() {
    if (!linkPreviews_) {
        linkFetcher_ = std::make_unique<NetworkLinkFetcher>(executor_);
        linkPreviews_ = std::make_unique<WebMetadataCache>(
            WebMetadataCache::Options{executor_, SystemClock::shared(), *linkFetcher_,
                                      WebMetadataDiskCache::defaultDirectory()});
    }
    return *linkPreviews_;
}

namespace {

// The distinct source applications of the rows a first show draws.
QStringList newestSourceApps(const std::vector<ClipboardItem>& items) {
    constexpr std::size_t rowsShownFirst = 30;
    QStringList apps;
    for (std::size_t i = 0; i < items.size() && i < rowsShownFirst; ++i) {
        if (!items[i].sourceBundleID || items[i].sourceBundleID->empty())
            continue;
        const QString app = QString::fromStdString(*items[i].sourceBundleID);
        if (!apps.contains(app))
            apps << app;
    }
    return apps;
}

} // namespace

void AppDelegateRuntime::warmUpChosenPresentation() {
    // The first show builds its panel on the spot: built ahead with its rows, the panel would
    // hold some 11 MiB more while idle (the widgets, text shaping and fonts, image plugins,
    // ICU's date data). Readied instead is the dearest of what the chosen panel's first show
    // waits for, for about 2 MiB: the popover's search field looks up its clear-button icon (the
    // icon theme's folders searched, the image plugins loaded); the other panels open the font
    // engines of their text sizes. Both for every panel would hold 3 to 5 MiB.
    if (storedDisplayStyle(*defaults_) == DisplayStyle::popover)
        warmUpClearButtonIcon();
    else
        warmUpFontEngines({9, 10, 11, 12, 13});
}

PanelRuntime& AppDelegateRuntime::panels() {
    if (panels_)
        return *panels_;
    // The first show is the first use of ICU's relative-date formatter (the rows' times), each
    // milliseconds to load, and of Qt's image plugins unless the idle warm-up loaded them: pool
    // threads load them while this thread builds the panel. The formatter not before the first
    // show, so an idle program holds none. An empty history draws no times: no formatter for it.
    executor_.runInBackground(TaskPriority::userInitiated, [] { warmUpImagePlugins(); });
    const auto& newest = AppEnvironment::shared().store.items.get();
    if (!newest.empty())
        executor_.runInBackground(TaskPriority::userInitiated,
                                  [] { RelativeTimeFormatter::shared().warmUp(); });
    // Likewise the source applications' icons of the newest rows: finding one reads the
    // installed desktop entries. The cache is shared between threads; the rows then find them.
    if (const QStringList apps = newestSourceApps(newest); !apps.isEmpty()) {
        executor_.runInBackground(TaskPriority::userInitiated, [apps] {
            for (const QString& app : apps)
                AppIconCache::shared().icon(app);
        });
    }
    PanelRuntimeHooks hooks{
        [this](QWidget* panel) { delegate_->windowDidResignKey(panel); },
        [this] { delegate_->handleOutsideClick(); },
        [this] { delegate_->startMissingFilePrune(); },
        [this] {
            if (stackHUD_)
                stackHUD_->show();
        },
        [this] {
            if (stackHUD_)
                stackHUD_->hide();
        },
        [this] { settings().show(); },
        [this](const QString& message, double seconds) { toasts_->show(message, seconds); }};
    hooks.statusItemGeometry = [this]() -> std::optional<QRect> {
        StatusItem* item = delegate_->statusItem();
        return item ? item->buttonGeometry() : std::nullopt;
    };
    hooks.scheduleIdleTrim = [this] { memory_->scheduleIdleTrim(); };
    hooks.cancelIdleTrim = [this] { memory_->cancelIdleTrim(); };
    hooks.windowDidMove = [this] { delegate_->windowDidMove(); };
    hooks.quit = [this] { quit(QStringLiteral("Quit from a panel")); };
    if (hotkeys_)
        hooks.keyboardHold = &hotkeys_->keyboardHold();
    panels_ = std::make_unique<PanelRuntime>(
        *defaults_, executor_, *trust_, AppEnvironment::shared(), linkPreviews(), std::move(hooks));
    return *panels_;
}

SettingsRuntime& AppDelegateRuntime::settings() {
    if (settings_)
        return *settings_;
    SettingsRuntimeHooks hooks;
    hooks.updater = [this]() -> UpdaterManager& { return updater(); };
    hooks.accessibility = [this]() -> AccessibilityAccess& { return accessibility(); };
    hooks.hidePanels = [this](bool reactivate) {
        if (panels_)
            panels_->presenter().hidePanels(reactivate);
    };
    hooks.updateStatusTitle = [this] { delegate_->updateStatusTitle(); };
    hooks.refreshMenuBarIcon = [this] { delegate_->refreshMenuBarIcon(); };
    hooks.hotkey = hotkeyCenter_.get();
    hooks.executor = &executor_;
    hooks.privacy = privacyServices();
    hooks.store = &AppEnvironment::shared().store;
    hooks.showToast = [this](const QString& message, double seconds) {
        toasts_->show(message, seconds);
    };
    hooks.performAutoCleanup = [this] { delegate_->performAutoCleanup(); };
    settings_ = std::make_unique<SettingsRuntime>(*defaults_, std::move(hooks),
                                                  XdgAutostart::standard(), makeWorkspace());
    return *settings_;
}

PrivacyServices AppDelegateRuntime::privacyServices() {
    AppEnvironment& environment = AppEnvironment::shared();
    PrivacyServices privacy;
    privacy.screenshotFolderAccess = &environment.screenshotFolder.hasAccess;
    privacy.grantScreenshotFolderAccess = [&environment] {
        ScreenshotIntake intake;
        intake.chooseFolder = [&environment] {
            return environment.screenshotFolder.chooseFolder();
        };
        intake.isWatcherReady = [&environment] { return environment.screenshots.ready(); };
        intake.setWatcherReady = [&environment](bool ready) {
            environment.screenshots.setReady(ready);
        };
        intake.startFolderWatch = [&environment] { environment.screenshots.startFolderWatch(); };
        intake.scanFolder = [&environment](bool initial) {
            environment.screenshots.scanFolder(initial);
        };
        grantScreenshotFolderAccess(intake);
    };
    privacy.showOnboarding = [this] { onboarding().show(); };
    privacy.privacyPolicy = SettingsRuntime::buildPrivacyPolicy();
    privacy.runningApplications = makeRunningApplications();
    privacy.applicationChooser = makeApplicationChooser();
    privacy.desktopEntries = std::make_shared<const DesktopEntries>(DesktopEntries::standard());
    privacy.applicationIcon = [](const QString& id) { return AppIconCache::shared().icon(id); };
    privacy.ownApplicationId = QGuiApplication::desktopFileName();
    return privacy;
}

UpdaterManager& AppDelegateRuntime::updater() {
    if (!updater_)
        updater_ = std::make_unique<UpdaterManager>(
            *defaults_, executor_, UpdaterManager::buildOptions(), UpdateFeedAlert::presenter());
    return *updater_;
}

AppDelegateRuntime& AppDelegateRuntime::shared() {
    assert(sharedRuntime && "AppDelegateRuntime::shared() before main() built it");
    return *sharedRuntime;
}

AccessibilityAccess& AppDelegateRuntime::accessibility() {
    // Made on first use: while the process is not trusted it re-checks twice a second.
    if (!accessibility_)
        accessibility_ = std::make_unique<AccessibilityAccess>(*trust_, executor_);
    return *accessibility_;
}

OnboardingWindowController& AppDelegateRuntime::onboarding() {
    if (onboarding_)
        return *onboarding_;
    AppEnvironment& environment = AppEnvironment::shared();
    if (!onboardingFolder_) {
        onboardingFolder_ = std::make_unique<OnboardingFolderAccess>(environment.screenshotFolder);
        onboardingWatcher_ = std::make_unique<OnboardingWatcherAccess>(environment.screenshots);
    }
    OnboardingServices services;
    services.hidePanels = [this] {
        if (panels_)
            panels_->presenter().hidePanels(false);
    };
    services.screenshotFolder = onboardingFolder_.get();
    services.screenshotWatcher = onboardingWatcher_.get();
    // The same recorder as the settings' Shortcuts page.
    if (hotkeyCenter_)
        services.makeShortcutRecorder = [this](QWidget* parent) -> QWidget* {
            return new ShortcutRecorderView(*hotkeyCenter_, executor_, parent);
        };
    onboarding_ = std::make_unique<OnboardingWindowController>(*defaults_, accessibility(),
                                                               hotkeyCenter_.get(), services);
    return *onboarding_;
}

void AppDelegateRuntime::buildStackHUD() {
    keyWatcher_ = std::make_unique<X11KeyWatcher>();
    pasteQueue_ =
        std::make_unique<PasteQueueMonitor>(*keyWatcher_, *trust_, executor_, accessibility());
    AppEnvironment& environment = AppEnvironment::shared();
    PasteStackHUDServices services{
        [&environment](const ClipboardItem& item) { return environment.store.canCopy(item); },
        [&environment](const ClipboardItem& item) {
            environment.monitor.copyItem(item, environment.store, std::nullopt, false);
        },
        [this] { pasteQueue_->start(); }, [this] { pasteQueue_->stop(); }};
    if (hotkeys_) {
        stackHotkeys_ = std::make_unique<StackHotkeyManager>(*hotkeys_, executor_);
        services.activateHotkeys = [this] { stackHotkeys_->activate(); };
        services.deactivateHotkeys = [this] { stackHotkeys_->deactivate(); };
    }
    services.showOnAllDesktops = [this](QWidget& panel) { panels().showOnAllDesktops(panel); };
    // The rows paint their thumbnails themselves; one that lands late repaints the rows.
    hudThumbnails_ =
        std::make_unique<ThumbnailViewSource>(executor_, ThumbnailCache::shared(), [this] {
            if (QWidget* panel = stackHUD_ ? stackHUD_->panel() : nullptr)
                for (QWidget* widget : panel->findChildren<QWidget*>())
                    widget->update();
        });
    PasteStackHUDView::Services viewServices{
        [&environment](const ClipboardItem& item) -> std::optional<QString> {
            const auto path = environment.store.imageURL(item);
            if (!path)
                return std::nullopt;
            return QString::fromStdString(path->string());
        },
        [this](const QUrl& url, int height) { return hudThumbnails_->thumbnail(url, height); }};
    stackHUD_ = std::make_unique<PasteStackHUDController>(environment.pasteStack, *defaults_,
                                                          services, std::move(viewServices));
    if (stackHotkeys_)
        stackHUD_->bindHotkeys(stackHotkeys_->onTrigger, stackHotkeys_->onSelectPrevious,
                               stackHotkeys_->onSelectNext, stackHotkeys_->onCancel);
    pasteQueue_->stackIsActive = [&environment] { return environment.pasteStack.isActive(); };
    pasteQueue_->advance = [this] { stackHUD_->advance(); };
    pasteQueue_->showToast = [this](const QString& message, double seconds) {
        toasts_->show(message, seconds);
    };
}

void AppDelegateRuntime::forwardApplicationEvents() {
    QObject::connect(&app_, &QGuiApplication::applicationStateChanged, &app_,
                     [this](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) {
                             emit AppEvents::shared().applicationDidBecomeActive();
                             delegate_->applicationDidBecomeActive();
                         } else if (state == Qt::ApplicationInactive) {
                             emit AppEvents::shared().applicationDidResignActive();
                             delegate_->applicationDidResignActive();
                         }
                     });
    QObject::connect(&app_, &QCoreApplication::aboutToQuit, &app_, [this] {
        // No answer reaches the ended event loop: reads and conversions for one stop now, while
        // the history closes.
        executor_.beginEnding();
        delegate_->applicationWillTerminate();
    });
}

void AppDelegateRuntime::quit(const QString& how) {
    AppEnvironment* environment = AppEnvironment::existingShared();
    quitting_->request(how, environment ? &environment->monitor : nullptr,
                       environment ? &environment->store : nullptr);
}

// Said in the tray's tool tip for as long as it lasts, and in a toast as it changes.
void AppDelegateRuntime::showSaving(std::size_t filesLeft) {
    StatusItem* item = delegate_->statusItem();
    if (filesLeft == 0) {
        if (item)
            item->setNote(std::nullopt);
        return;
    }
    const QString text = QuitSettling::savingText(filesLeft);
    if (item)
        item->setNote(text);
    toasts_->show(text, 2);
}

void AppDelegateRuntime::launch() {
    delegate_->applicationDidFinishLaunching();
    // Opening the history reads through the database's page cache and start-up frees many
    // small blocks: once the work it posted is done, hand both back.
    executor_.postMain([this] { memory_->releaseFreeMemory(); });
    // Reading the font configuration is much of the first show's wait for little memory (about
    // 1.5 MiB): done on a pool thread while the program waits.
    executor_.runInBackground(TaskPriority::utility, [] { warmUpFontDatabase(); });
    firstShowWarmUp_->start();
}

} // namespace tandle
