#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace tandle::widget {

// The first moment strictly after `now` whose local time in `zone` reads minute 0, second 0.
// Works on instants, so a skipped hour yields the next hour that exists, a repeated hour its
// first occurrence, and zones with half- or quarter-hour offsets their own full hours.
// Empty when no such moment is found (a zone whose transitions never leave a full hour).
std::optional<QDateTime> nextFullHour(const QDateTime& now, const QTimeZone& zone);

} // namespace tandle::widget
