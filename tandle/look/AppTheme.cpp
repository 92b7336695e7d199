/*
 * Turns a theme into its stored raw value, its shown name, its symbol name and its description,
 * and a stored raw value back into a theme. Reading back compares the text with what rawValue
 * gives for each theme in allAppThemes, so the raw values are spelled in one place. A new theme
 * needs an entry in that array and a case in each switch.
 */
#include "tandle/look/AppTheme.h"

namespace tandle {

QString rawValue(AppTheme theme) {
    switch (theme) {
    case AppTheme::tandleCream:
        return QStringLiteral("tandleCream");
    case AppTheme::systemClassic:
        return QStringLiteral("systemClassic");
    }
    return {};
}

// A theme left out of allAppThemes can be written but not read back: its stored text would end as
// cream in appThemeForSetting.
std::optional<AppTheme> appThemeFromRawValue(const QString& raw) {
    for (AppTheme theme : allAppThemes) {
        if (rawValue(theme) == raw)
            return theme;
    }
    return std::nullopt;
}

AppTheme appThemeForSetting(const QString& stored) {
    return appThemeFromRawValue(stored).value_or(AppTheme::tandleCream);
}

QString displayName(AppTheme theme) {
    switch (theme) {
    case AppTheme::tandleCream:
        return QStringLiteral("Tandle Cream (Warm Minimal)");
    case AppTheme::systemClassic:
        return QStringLiteral("macOS Classic (System)");
    }
    return {};
}

QString symbolName(AppTheme theme) {
    switch (theme) {
    case AppTheme::tandleCream:
        return QStringLiteral("leaf.fill");
    case AppTheme::systemClassic:
        return QStringLiteral("macwindow");
    }
    return {};
}

QString descriptionText(AppTheme theme) {
    switch (theme) {
    case AppTheme::tandleCream:
        return QStringLiteral("Warm linen & botanical sage aesthetic");
    case AppTheme::systemClassic:
        return QStringLiteral("Native translucent macOS styling");
    }
    return {};
}

} // namespace tandle
