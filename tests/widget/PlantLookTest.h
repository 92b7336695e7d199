#pragma once

#include <QObject>

// Day or night by the entry's local hour, and the timeline renewed across the edges.
class PlantLookTest : public QObject {
    Q_OBJECT
private slots:
    void lookByHour_data();
    void lookByHour();
    void lookFollowsTheEntrysZone_data();
    void lookFollowsTheEntrysZone();
    void nightPreviewShowsTheNightLook();
    void firstTimelineIsTakenAtStart();
    void morningEntryTurnsToDayAtSix();
    void eveningEntryTurnsToNightAtSeven();
    void earlyTimerFiringAimsAgain();
    void checkAfterSleepRenewsAStaleEntry();
    void clockSetBackRenewsTheEntry();
};
