#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tandle {

class UserDefaults;

// The pages of the settings window, in the order they show; stored under "settingsSelectedTab"
// as the raw value, which is the case name.
enum class SettingsTab { general, shortcuts, privacy, storage };

inline constexpr std::array<SettingsTab, 4> allSettingsTabs{
    SettingsTab::general, SettingsTab::shortcuts, SettingsTab::privacy, SettingsTab::storage};

QString rawValue(SettingsTab tab);
// Exact match of the four names; anything else is no tab.
std::optional<SettingsTab> settingsTabFromRawValue(const QString& raw);
QString title(SettingsTab tab);
QString symbolName(SettingsTab tab);

// The stored tab; General when nothing or an unknown name is stored, which stays as it is.
SettingsTab storedSettingsTab(const UserDefaults& defaults);
void storeSettingsTab(UserDefaults& defaults, SettingsTab tab);

} // namespace tandle
