/*
 * Keeps the timeline current with two timers that both end in check, which either renews it or
 * aims the single-shot timer at the time left. Nothing runs until start has fetched the first
 * timeline.
 */
#include "widget/TimelineReloader.h"

#include <algorithm>

namespace tandle::widget {

TimelineReloader::TimelineReloader(const PlantProvider& provider, QObject* parent)
    : QObject(parent), provider_(provider) {
    reload_.setSingleShot(true);
    reload_.setTimerType(Qt::PreciseTimer);
    connect(&reload_, &QTimer::timeout, this, &TimelineReloader::check);
    periodic_.setInterval(checkIntervalMs);
    connect(&periodic_, &QTimer::timeout, this, &TimelineReloader::check);
}

void TimelineReloader::start() {
    renew();
    periodic_.start();
}

void TimelineReloader::check() {
    const QDateTime now = provider_.clock().now();
    // An entry dated 10:20 is also renewed when the clock is set back to 9:50; otherwise it would
    // stay until 11:00.
    if (now >= timeline_.reloadAfter || now < timeline_.entry.date) {
        renew();
        return;
    }
    aim(now);
}

void TimelineReloader::renew() {
    timeline_ = provider_.timeline();
    // The timer is armed before the signal, so receivers find the new state complete.
    aim(provider_.clock().now());
    emit entryChanged(timeline_.entry);
}

void TimelineReloader::aim(const QDateTime& now) {
    // A reload moment is at most a few hours away; the bound only keeps the int interval sane.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(timeline_.reloadAfter), 0, 24 * 3600 * 1000);
    reload_.start(int(wait));
}

} // namespace tandle::widget
