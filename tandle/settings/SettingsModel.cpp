/*
 * Carries out the actions of the settings window and works out values its pages show. Stored
 * settings are written first and the shell's optional callback runs after, so a redraw finds the
 * new value. The login-item status is read back from the system side, not assumed from the
 * request.
 */
#include "tandle/settings/SettingsModel.h"

#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/platform/Workspace.h"
#include "tandle/system/AccessibilityAccess.h"

#include <algorithm>

namespace tandle {

// Members initialise in declaration order: launchStatus from the still whole parameter, then
// services_, then the two references, whose functions are called out of services_. Declaring
// either reference ahead of services_ would call a function not yet constructed. Both functions
// must be set, as calling an empty std::function throws.
SettingsModel::SettingsModel(SettingsServices services)
    : launchStatus(services.loginItem.status()), services_(std::move(services)),
      updater_(services_.updater()), accessibility_(services_.accessibility()) {}

bool SettingsModel::hasSupportPage() const {
    return services_.supportPage.isValid() && !services_.supportPage.isEmpty();
}

// An item waiting for approval reads as off; showsApprovalHint() tells that case from a plain off.
bool SettingsModel::launchToggleIsOn(LoginItemStatus status) {
    return status == LoginItemStatus::enabled;
}

bool SettingsModel::showsApprovalHint(LoginItemStatus status) {
    return status == LoginItemStatus::requiresApproval;
}

void SettingsModel::setLaunchAtLogin(bool on) {
    // A failure says nothing: the toggle follows the status read back.
    if (on)
        services_.loginItem.registerItem();
    else
        services_.loginItem.unregisterItem();
    // Switching on may end in requiresApproval, and then the toggle reads off again although `on`
    // was true.
    launchStatus.set(services_.loginItem.status());
}

void SettingsModel::openLoginItemsSettings() {
    const QUrl page = services_.loginItem.settingsPage();
    if (page.isValid() && !page.isEmpty())
        services_.workspace.openURL(page);
}

void SettingsModel::openSupportPage() {
    if (hasSupportPage())
        services_.workspace.openURL(services_.supportPage);
}

QString SettingsModel::versionLine() const {
    return versionLine(services_.shortVersion, services_.build);
}

QString SettingsModel::versionLine(const std::optional<QString>& shortVersion,
                                   const std::optional<QString>& build) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the version text
    // would stay as it is.
    return QStringLiteral("Version %1 (%2)")
        .arg(shortVersion.value_or(QStringLiteral("1.0.0")), build.value_or(QStringLiteral("1")));
}

void SettingsModel::setShowPasteboardText(bool on) {
    services_.defaults.set(QString::fromLatin1(defaults::showPasteboardText), on);
    if (services_.updateStatusTitle)
        services_.updateStatusTitle();
}

MenuBarIconStyle SettingsModel::effectiveMenuBarIconStyle() const {
    // Kept in a named variable because the string_view below points into its bytes.
    const QByteArray stored = services_.defaults
                                  .string(QString::fromLatin1(defaults::menuBarIconStyle),
                                          QString::fromLatin1(defaults::menuBarIconStyleDefault))
                                  .toUtf8();
    const MenuBarIconStyle style =
        menuBarIconStyleFromRawValue(std::string_view(stored.constData(), stored.size()))
            .value_or(MenuBarIconStyle::sprout);
    // A second fallback: a name may be a known style and still not be one the chooser offers.
    const auto& offered = selectableMenuBarIconStyles;
    return std::find(offered.begin(), offered.end(), style) != offered.end()
               ? style
               : MenuBarIconStyle::sprout;
}

void SettingsModel::chooseMenuBarIcon(MenuBarIconStyle style) {
    const std::string_view raw = rawValue(style);
    services_.defaults.set(QString::fromLatin1(defaults::menuBarIconStyle),
                           QString::fromUtf8(raw.data(), qsizetype(raw.size())));
    if (services_.refreshMenuBarIcon)
        services_.refreshMenuBarIcon();
    isShowingIconPickerPopover.set(false);
}

void SettingsModel::viewVisibilityChanged() {
    if (services_.hidePanels)
        services_.hidePanels(false);
}

void SettingsModel::applicationDidBecomeActive() {
    launchStatus.set(services_.loginItem.status());
    accessibility_.refresh();
}

} // namespace tandle
