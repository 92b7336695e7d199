#pragma once

#include "core/model/MenuBarIconStyle.h"
#include "tandle/platform/LoginItem.h"
#include "tandle/settings/SettingsServices.h"
#include "tandle/settings/SettingsTab.h"

#include <QString>

namespace tandle {

// The state and actions behind every page of one settings window. The settings themselves live
// in the user's defaults; this holds only what starts afresh with each window (the login-item
// status read when it opened, the icon chooser's state) and the actions that reach further than
// one stored key. Main thread only.
class SettingsModel {
public:
    // Asks for the updater and the Accessibility monitor, which their owner makes if needed.
    explicit SettingsModel(SettingsServices services);

    UserDefaults& defaults() const { return services_.defaults; }
    const SettingsServices& services() const { return services_; }
    Workspace& workspace() const { return services_.workspace; }
    const PrivacyServices& privacy() const { return services_.privacy; }
    SettingsUpdater& updater() const { return updater_; }
    AccessibilityAccess& accessibility() const { return accessibility_; }
    bool hasSupportPage() const;
    const std::optional<StorageServices>& storage() const { return services_.storage; }

    SettingsTab selectedTab() const { return storedSettingsTab(services_.defaults); }
    void selectTab(SettingsTab tab) { storeSettingsTab(services_.defaults, tab); }

    // View state.
    Published<LoginItemStatus> launchStatus;
    Published<bool> isShowingIconPickerPopover{false};
    Published<bool> isIconCardHovered{false};

    // Startup.
    static bool launchToggleIsOn(LoginItemStatus status);
    static bool showsApprovalHint(LoginItemStatus status);
    void setLaunchAtLogin(bool on);
    void openLoginItemsSettings();
    void openSupportPage();

    // Updates: "Version 2.4 (118)".
    QString versionLine() const;
    static QString versionLine(const std::optional<QString>& shortVersion,
                               const std::optional<QString>& build);

    // Menu bar.
    void setShowPasteboardText(bool on);
    // The stored style when the chooser offers it, else the sprout; the stored text stays.
    MenuBarIconStyle effectiveMenuBarIconStyle() const;
    void chooseMenuBarIcon(MenuBarIconStyle style);

    // The window came on screen or left it: the panels go away, the focus stays.
    void viewVisibilityChanged();
    // Back from another application: what may have changed there is read again.
    void applicationDidBecomeActive();

private:
    SettingsServices services_;
    SettingsUpdater& updater_;
    AccessibilityAccess& accessibility_;
};

} // namespace tandle
