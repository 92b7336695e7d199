#pragma once

#include "core/support/Published.h"
#include "tandle/settings/PrivacyServices.h"
#include "tandle/settings/StorageServices.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tandle {

class AccessibilityAccess;
class Executor;
class HotkeyCenter;
class LoginItem;
class UserDefaults;
class Workspace;

// The software updater as the settings see it; the shell adapts its own to this.
class SettingsUpdater {
public:
    virtual ~SettingsUpdater() = default;
    // Whether this build can check at all: without a release feed nothing ever checks.
    virtual bool isAvailable() const = 0;
    virtual Published<bool>& automaticallyChecksForUpdates() = 0;
    // False while the updater cannot check (no feed in this build, or a check running).
    virtual Published<bool>& canCheckForUpdates() = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual void checkForUpdates() = 0;
};

// Everything the settings window reaches beyond the stored settings, handed over by the shell.
// The updater and the Accessibility monitor are made by their owner on first use; building a
// settings view asks for both.
struct SettingsServices {
    UserDefaults& defaults;
    LoginItem& loginItem;
    Workspace& workspace;
    std::function<SettingsUpdater&()> updater;
    std::function<AccessibilityAccess&()> accessibility;

    // The application delegate: put the history panels away, redraw the status title and the
    // status icon after their settings changed. Each may be left empty.
    std::function<void(bool reactivate)> hidePanels;
    std::function<void()> updateStatusTitle;
    std::function<void()> refreshMenuBarIcon;

    // The version line's parts; absent parts read "1.0.0" and "1".
    std::optional<QString> shortVersion;
    std::optional<QString> build;
    // "Send Feedback…" opens it; an empty address disables the button.
    QUrl supportPage;

    // The summon shortcut the Shortcuts page records, and the main queue that ends the
    // recorder's confirmation; without them (no global keys here) it is shown but not recordable.
    HotkeyCenter* hotkey = nullptr;
    Executor* executor = nullptr;
    // The Privacy page's permissions, guide, policy and excluded-applications services.
    PrivacyServices privacy;
    // The Storage page's history, alerts, toast and clean-up; without them the page is empty.
    std::optional<StorageServices> storage;
};

} // namespace tandle
