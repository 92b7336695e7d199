#pragma once

#include "tandle/platform/QtExecutor.h"

#include <QString>

#include <cstddef>
#include <memory>

class QApplication;

namespace tandle {

class AccessibilityAccess;
class AccessibilityTrustX11;
class AppDelegate;
class AppEnvironment;
struct AppDelegateServices;
class HotkeyCenter;
class IdleSteps;
class MemoryCoordinator;
class NetworkLinkFetcher;
class OnboardingFolderAccess;
class OnboardingWatcherAccess;
class OnboardingWindowController;
class PanelRuntime;
struct PrivacyServices;
class MemoryPressureSource;
class PasteQueueMonitor;
class PasteStackHUDController;
class QuitSettling;
class SettingsRuntime;
class SettingsShortcut;
class StackHotkeyManager;
class ThumbnailViewSource;
class ToastPresenter;
class UpdaterManager;
class UserDefaults;
class WebMetadataCache;
class X11Hotkeys;
class X11KeyWatcher;

// The real services behind the application delegate, built once by main(): the user's
// settings, the global hot keys, the toast, the paste stack's heads-up panel, and the
// application's focus changes forwarded to the delegate and the notice board.
class AppDelegateRuntime {
public:
    explicit AppDelegateRuntime(QApplication& app);
    ~AppDelegateRuntime();
    AppDelegateRuntime(const AppDelegateRuntime&) = delete;
    AppDelegateRuntime& operator=(const AppDelegateRuntime&) = delete;

    // Runs the delegate's start-up sequence; call once the event loop is about to run.
    void launch();
    // The program's one quit, whoever asks (`how` names it in the log): the first lets the
    // copy under way be saved, saying so, and a second during that wait quits at once.
    void quit(const QString& how);

    // The one runtime of the process, for the parts that plug their services in.
    static AppDelegateRuntime& shared();

    AppDelegate& delegate() { return *delegate_; }
    Executor& executor() { return executor_; }
    UserDefaults& defaults() { return *defaults_; }
    ToastPresenter& toasts() { return *toasts_; }
    // Null when no X display offers global hot keys.
    HotkeyCenter* hotkeyCenter() { return hotkeyCenter_.get(); }
    // The presentation panels, built on first use once the environment exists.
    PanelRuntime& panels();
    // The one link-preview cache, with its folder and network, made on first use.
    WebMetadataCache& linkPreviews();
    // The parts made on first use, null until then; for checking the composition.
    PasteStackHUDController* stackHUD() { return stackHUD_.get(); }
    PasteQueueMonitor* pasteQueue() { return pasteQueue_.get(); }
    OnboardingWindowController* onboardingWindow() { return onboarding_.get(); }
    AccessibilityAccess& accessibilityAccess() { return accessibility(); }
    MemoryCoordinator& memory() { return *memory_; }
    // The settings window, made on first use.
    SettingsRuntime& settings();
    // What the first show waits for, readied while the program is idle after its start.
    IdleSteps& firstShowWarmUp() { return *firstShowWarmUp_; }

private:
    void buildStackHUD();
    // Readies, on this thread, the dearest part of the chosen presentation's first show.
    void warmUpChosenPresentation();
    OnboardingWindowController& onboarding();
    AccessibilityAccess& accessibility();
    // What the settings' Privacy page reaches of the running program.
    PrivacyServices privacyServices();
    UpdaterManager& updater();
    void forwardApplicationEvents();
    void wirePanels(AppDelegateServices& s);
    void showSaving(std::size_t filesLeft);

    QApplication& app_;
    QtExecutor executor_;
    std::unique_ptr<UserDefaults> defaults_;
    std::unique_ptr<X11Hotkeys> hotkeys_;
    std::unique_ptr<HotkeyCenter> hotkeyCenter_;
    std::unique_ptr<X11KeyWatcher> keyWatcher_;
    std::unique_ptr<AccessibilityTrustX11> trust_;
    std::unique_ptr<AccessibilityAccess> accessibility_;
    std::unique_ptr<StackHotkeyManager> stackHotkeys_;
    std::unique_ptr<PasteQueueMonitor> pasteQueue_;
    std::unique_ptr<ThumbnailViewSource> hudThumbnails_;
    std::unique_ptr<PasteStackHUDController> stackHUD_;
    std::unique_ptr<ToastPresenter> toasts_;
    std::unique_ptr<MemoryPressureSource> memoryPressure_;
    std::unique_ptr<NetworkLinkFetcher> linkFetcher_;
    std::unique_ptr<WebMetadataCache> linkPreviews_;
    std::unique_ptr<MemoryCoordinator> memory_;
    // Set once start-up took the environment: a trim before that must not create it.
    AppEnvironment* environment_ = nullptr;
    // Made on first use: the onboarding window when it first shows, the updater on the first
    // "Check for Updates…" or settings window, so its automatic checks start only then.
    std::unique_ptr<OnboardingFolderAccess> onboardingFolder_;
    std::unique_ptr<OnboardingWatcherAccess> onboardingWatcher_;
    std::unique_ptr<OnboardingWindowController> onboarding_;
    std::unique_ptr<UpdaterManager> updater_;
    std::unique_ptr<PanelRuntime> panels_;
    std::unique_ptr<IdleSteps> firstShowWarmUp_;
    std::unique_ptr<SettingsRuntime> settings_;
    std::unique_ptr<SettingsShortcut> settingsShortcut_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<QuitSettling> quitting_;
};

} // namespace tandle
