#include "widget/NextFullHour.h"

namespace tandle::widget {

namespace {

constexpr qint64 hourMs = 3600 * 1000;

qint64 floorMod(qint64 value, qint64 divisor) {
    const qint64 r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// Each round covers one stretch of constant offset; a full hour lies at most an hour into it,
// so only a run of transitions closer than that to each other needs more than a few rounds.
constexpr int maxRounds = 64;

} // namespace

std::optional<QDateTime> nextFullHour(const QDateTime& now, const QTimeZone& zone) {
    if (!now.isValid() || !zone.isValid())
        return std::nullopt;
    qint64 at = now.toMSecsSinceEpoch();
    bool inclusive = false; // `now` itself never counts; a transition moment after it does
    for (int round = 0; round < maxRounds; ++round) {
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(at, QTimeZone::utc());
        const qint64 offsetMs = qint64(zone.offsetFromUtc(instant)) * 1000;
        const qint64 pastHour = floorMod(at + offsetMs, hourMs);
        const qint64 candidate =
            (pastHour == 0 && inclusive) ? at : at + (pastHour == 0 ? hourMs : hourMs - pastHour);
        const QTimeZone::OffsetData transition = zone.nextTransition(instant);
        if (!transition.atUtc.isValid() || candidate < transition.atUtc.toMSecsSinceEpoch())
            return QDateTime::fromMSecsSinceEpoch(candidate, zone);
        // The offset changes before that hour comes: go on from the change with the new offset.
        at = transition.atUtc.toMSecsSinceEpoch();
        inclusive = true;
    }
    return std::nullopt;
}

} // namespace tandle::widget
