#pragma once

#include "support/FakeAccessibilityTrust.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/FakeWorkspace.h"
#include "support/TempDir.h"
#include "tandle/platform/XdgAutostart.h"
#include "tandle/settings/SettingsServices.h"
#include "tandle/system/AccessibilityAccess.h"
#include "tandle/system/HotkeyCenter.h"

#include <QStringList>

namespace tandle::test {

// An updater that checks nothing: the test sets what it can do and reads what it was asked.
class FakeSettingsUpdater final : public SettingsUpdater {
public:
    Published<bool> automatic{true};
    Published<bool> canCheck{false};
    bool available = true;
    QStringList calls;

    bool isAvailable() const override { return available; }
    Published<bool>& automaticallyChecksForUpdates() override { return automatic; }
    Published<bool>& canCheckForUpdates() override { return canCheck; }
    void setAutomaticallyChecksForUpdates(bool on) override {
        automatic.set(on);
        calls << (on ? "automatic on" : "automatic off");
    }
    void checkForUpdates() override { calls << "check"; }
};

// A login item in a state the real autostart entry never reports.
class FixedLoginItem final : public LoginItem {
public:
    explicit FixedLoginItem(LoginItemStatus status) : status_(status) {}
    LoginItemStatus status() const override { return status_; }
    bool registerItem() override { return false; }
    bool unregisterItem() override { return false; }
    QUrl settingsPage() const override { return QUrl(QStringLiteral("file:///startup-apps")); }

private:
    LoginItemStatus status_;
};

// The settings window's services among real parts: the autostart entry in a temp folder, the
// Accessibility monitor on a trust answer the test sets; what reached the application delegate
// is written to `delegate`.
struct SettingsTestServices {
    TempDir home;
    XdgAutostart autostart{QString::fromStdString((home / "autostart").string()),
                           QStringLiteral("/opt/tandle/bin/tandle")};
    FakeWorkspace workspace;
    FakeSettingsUpdater updater;
    FakeAccessibilityTrust trust;
    std::unique_ptr<AccessibilityAccess> accessibility;
    // The summon shortcut on a table of global keys, registered as the shell does at launch.
    FakeGlobalHotkeys hotkeys;
    std::unique_ptr<HotkeyCenter> hotkey;
    QStringList delegate;
    // Nothing on the Privacy page reaches further unless a test fills it in.
    PrivacyServices privacy;

    SettingsServices services(UserDefaults& defaults, Executor& executor,
                              LoginItem* loginItem = nullptr,
                              std::optional<StorageServices> storage = std::nullopt) {
        if (!hotkey) {
            hotkey = std::make_unique<HotkeyCenter>(defaults, hotkeys, executor);
            hotkey->registerHotkey();
        }
        return SettingsServices{
            .defaults = defaults,
            .loginItem = loginItem ? *loginItem : autostart,
            .workspace = workspace,
            .updater = [this]() -> SettingsUpdater& { return updater; },
            .accessibility = [this, &executor]() -> AccessibilityAccess& {
                if (!accessibility)
                    accessibility = std::make_unique<AccessibilityAccess>(trust, executor);
                return *accessibility;
            },
            .hidePanels =
                [this](bool reactivate) { delegate << (reactivate ? "hide reactivate" : "hide"); },
            .updateStatusTitle = [this] { delegate << "title"; },
            .refreshMenuBarIcon = [this] { delegate << "icon"; },
            .shortVersion = std::nullopt,
            .build = std::nullopt,
            .supportPage = QUrl(QStringLiteral("https://example.org/tandle/support")),
            .hotkey = hotkey.get(),
            .executor = &executor,
            .privacy = privacy,
            .storage = std::move(storage)};
    }
};

} // namespace tandle::test
