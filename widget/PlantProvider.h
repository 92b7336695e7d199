#pragma once

#include "widget/PlantEntry.h"
#include "widget/WidgetClock.h"

namespace tandle::widget {

// A timeline of one entry and the earliest moment to ask for the next one.
struct PlantTimeline {
    PlantEntry entry;
    QDateTime reloadAfter;
};

// Answers the host's requests for entries. Keeps no state: each answer is computed from the
// current moment.
class PlantProvider {
public:
    explicit PlantProvider(WidgetClock clock) : clock_(std::move(clock)) {}

    PlantEntry placeholder() const { return {clock_.now()}; }
    PlantEntry snapshot() const { return {clock_.now()}; }
    // One entry dated now; reload at the next full local hour, or an hour on when none is found.
    PlantTimeline timeline() const;

    const WidgetClock& clock() const { return clock_; }

private:
    WidgetClock clock_;
};

} // namespace tandle::widget
