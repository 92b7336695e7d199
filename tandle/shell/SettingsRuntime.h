#pragma once

#include "tandle/settings/PrivacyServices.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace tandle {

class AccessibilityAccess;
class Executor;
class HotkeyCenter;
class HistoryStore;
class MessageBoxDialogs;
class LoginItem;
class SettingsUpdater;
class SettingsWindowController;
class UpdaterManager;
class UserDefaults;
class Workspace;

// What the settings window reaches of the running application, each made by its owner on
// first use.
struct SettingsRuntimeHooks {
    std::function<UpdaterManager&()> updater;
    std::function<AccessibilityAccess&()> accessibility;
    std::function<void(bool reactivate)> hidePanels;
    std::function<void()> updateStatusTitle;
    std::function<void()> refreshMenuBarIcon;
    // The summon shortcut; absent when the desktop has no global keys.
    HotkeyCenter* hotkey = nullptr;
    Executor* executor = nullptr;
    PrivacyServices privacy;
    // The Storage page: the history store (scanned on the executor above), the toast and the
    // delegate's automatic clean-up. Without a store the page stays empty.
    HistoryStore* store = nullptr;
    std::function<void(const QString& message, double seconds)> showToast;
    std::function<void()> performAutoCleanup;
};

// The settings window of the running program: its controller on the real services (the
// freedesktop autostart entry, the desktop's workspace, the updater, the application delegate).
// Main thread only.
class SettingsRuntime {
public:
    SettingsRuntime(UserDefaults& defaults, SettingsRuntimeHooks hooks,
                    std::unique_ptr<LoginItem> loginItem, std::unique_ptr<Workspace> workspace);
    ~SettingsRuntime();
    SettingsRuntime(const SettingsRuntime&) = delete;
    SettingsRuntime& operator=(const SettingsRuntime&) = delete;

    // The build's support page (TANDLE_SUPPORT_URL); empty when none was set.
    static QUrl buildSupportPage();
    // The build's privacy policy (TANDLE_PRIVACY_POLICY_URL); empty when none was set.
    static QUrl buildPrivacyPolicy();

    void show();
    SettingsWindowController& controller() { return *controller_; }

private:
    SettingsUpdater& updater();

    SettingsRuntimeHooks hooks_;
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<Workspace> workspace_;
    std::unique_ptr<MessageBoxDialogs> dialogs_;
    std::unique_ptr<SettingsUpdater> updater_;
    std::unique_ptr<SettingsWindowController> controller_;
};

} // namespace tandle
