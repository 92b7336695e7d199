/*
 * Gives the cleanup intervals their stored text, label and length in seconds. One switch holds all
 * three and the public functions pick a field from its result, so a new case needs a row there and
 * an entry in the header's array, which the reverse lookup is given.
 */
#include "core/model/AutoCleanupInterval.h"

#include "core/model/RawValue.h"

namespace tandle {

namespace {

struct IntervalInfo {
    std::string_view rawValue;
    std::string_view displayName;
    std::optional<double> seconds;
};

IntervalInfo info(AutoCleanupInterval interval) {
    switch (interval) {
    case AutoCleanupInterval::never:
        return {"never", "Never", std::nullopt};
    case AutoCleanupInterval::oneHour:
        return {"1_hour", "After 1 hour", 3600.0};
    case AutoCleanupInterval::oneDay:
        return {"1_day", "After 1 day", 86400.0};
    case AutoCleanupInterval::oneWeek:
        return {"1_week", "After 1 week", 604800.0};
    }
    // Reached only by a value outside the enumeration, which then acts as `never`.
    return {"never", "Never", std::nullopt};
}

} // namespace

std::string_view rawValue(AutoCleanupInterval interval) {
    // The view points at a string literal, so it outlives the temporary it is read from.
    return info(interval).rawValue;
}

std::string_view displayName(AutoCleanupInterval interval) {
    return info(interval).displayName;
}

std::optional<double> timeInterval(AutoCleanupInterval interval) {
    return info(interval).seconds;
}

std::optional<AutoCleanupInterval> autoCleanupIntervalFromRawValue(std::string_view raw) {
    return caseFromRawValue(allAutoCleanupIntervals, raw);
}

} // namespace tandle
