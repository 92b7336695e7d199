#pragma once

#include <QObject>

// The next full local hour in many time zones, and the timeline built on it.
class NextFullHourTest : public QObject {
    Q_OBJECT
private slots:
    void nextFullHour_data();
    void nextFullHour();
    void noZoneGivesNoHour();
    void timelineReloadsAtTheNextFullHour();
    void timelineWithoutAHourReloadsAnHourOn();
    void placeholderAndSnapshotCarryTheCurrentMoment();
};
