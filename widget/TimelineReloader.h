#pragma once

#include "widget/PlantProvider.h"

#include <QObject>
#include <QTimer>

namespace tandle::widget {

// Plays the widget host's part: asks the provider for a timeline, shows its entry and asks
// again once the reload moment has passed. A timer aims at that moment; a periodic check on
// the wall clock catches what that timer misses (it stands still while the machine sleeps)
// and a clock set back before the entry.
class TimelineReloader : public QObject {
    Q_OBJECT
public:
    static constexpr int checkIntervalMs = 60 * 1000;

    explicit TimelineReloader(const PlantProvider& provider, QObject* parent = nullptr);

    // Takes the first timeline and starts the timers.
    void start();
    // Renews the timeline when its reload moment has come; otherwise aims the timer again.
    void check();

    const PlantTimeline& timeline() const { return timeline_; }
    // Milliseconds the reload timer waits, or -1 when it is not armed.
    int reloadTimerInterval() const { return reload_.isActive() ? reload_.interval() : -1; }
    int checkTimerInterval() const { return periodic_.isActive() ? periodic_.interval() : -1; }

signals:
    void entryChanged(const tandle::widget::PlantEntry& entry);

private:
    void renew();
    void aim(const QDateTime& now);

    const PlantProvider& provider_;
    PlantTimeline timeline_;
    QTimer reload_;
    QTimer periodic_;
};

} // namespace tandle::widget
