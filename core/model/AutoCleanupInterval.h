#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tandle {

// The setting "autoCleanupInterval": the maximum age of an unprotected history item.
// A stored value that names no case counts as `never`.
enum class AutoCleanupInterval { never, oneHour, oneDay, oneWeek };

inline constexpr std::array<AutoCleanupInterval, 4> allAutoCleanupIntervals{
    AutoCleanupInterval::never, AutoCleanupInterval::oneHour, AutoCleanupInterval::oneDay,
    AutoCleanupInterval::oneWeek};

std::string_view rawValue(AutoCleanupInterval interval);
std::string_view displayName(AutoCleanupInterval interval);
// Seconds; none for `never`.
std::optional<double> timeInterval(AutoCleanupInterval interval);
// None when the raw value names no case.
std::optional<AutoCleanupInterval> autoCleanupIntervalFromRawValue(std::string_view raw);

} // namespace tandle
