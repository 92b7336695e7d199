#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tandle {

// The colour theme the user picks in the settings; stored under "appTheme" as its raw value.
enum class AppTheme { tandleCream, systemClassic };

inline constexpr const char* appThemeKey = "appTheme";
inline constexpr std::array<AppTheme, 2> allAppThemes{AppTheme::tandleCream,
                                                      AppTheme::systemClassic};

QString rawValue(AppTheme theme);
// Exact, case-sensitive match of a raw value; anything else is no theme.
std::optional<AppTheme> appThemeFromRawValue(const QString& raw);
// What a stored setting means to the views: "systemClassic" is classic, anything else cream.
AppTheme appThemeForSetting(const QString& stored);

QString displayName(AppTheme theme);
QString symbolName(AppTheme theme);
QString descriptionText(AppTheme theme);

} // namespace tandle
