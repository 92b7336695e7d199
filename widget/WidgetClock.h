#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <functional>

namespace tandle::widget {

// The current moment and the user's time zone, asked afresh at each use so that a changed
// system zone is followed. Tests pass fixed ones.
struct WidgetClock {
    std::function<QDateTime()> now;
    std::function<QTimeZone()> zone;

    static WidgetClock system() {
        return {[] { return QDateTime::currentDateTimeUtc(); },
                [] { return QTimeZone::systemTimeZone(); }};
    }
};

} // namespace tandle::widget
