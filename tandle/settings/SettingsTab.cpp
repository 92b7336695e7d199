/*
 * Maps the settings pages to their stored names, titles and symbols, and keeps the selected page
 * in the user's defaults. The stored names are spelled only in rawValue(), and the reverse lookup
 * compares against it, so both directions agree. Renaming one makes a value stored earlier
 * unknown, and the window then opens on General.
 */
#include "tandle/settings/SettingsTab.h"

#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"

namespace tandle {

// A new tab needs a case in each of the three switches here and an entry in allSettingsTabs, or
// the reverse lookup will not find it.
QString rawValue(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::shortcuts:
        return QStringLiteral("shortcuts");
    case SettingsTab::privacy:
        return QStringLiteral("privacy");
    case SettingsTab::storage:
        return QStringLiteral("storage");
    }
    return {};
}

// The comparison is case-sensitive: "storage" matches on the fourth try, "Storage" on none.
std::optional<SettingsTab> settingsTabFromRawValue(const QString& raw) {
    for (SettingsTab tab : allSettingsTabs) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QString title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("General");
    case SettingsTab::shortcuts:
        return QStringLiteral("Shortcuts");
    case SettingsTab::privacy:
        return QStringLiteral("Privacy");
    case SettingsTab::storage:
        return QStringLiteral("Storage");
    }
    return {};
}

QString symbolName(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape");
    case SettingsTab::shortcuts:
        return QStringLiteral("keyboard");
    case SettingsTab::privacy:
        return QStringLiteral("hand.raised");
    case SettingsTab::storage:
        return QStringLiteral("externaldrive");
    }
    return {};
}

SettingsTab storedSettingsTab(const UserDefaults& defaults) {
    const QString stored =
        defaults.string(QString::fromLatin1(defaults::settingsSelectedTab),
                        QString::fromLatin1(defaults::settingsSelectedTabDefault));
    // A missing key has already become the default name above; this fallback catches stored text
    // that names no tab.
    return settingsTabFromRawValue(stored).value_or(SettingsTab::general);
}

void storeSettingsTab(UserDefaults& defaults, SettingsTab tab) {
    defaults.set(QString::fromLatin1(defaults::settingsSelectedTab), rawValue(tab));
}

} // namespace tandle
