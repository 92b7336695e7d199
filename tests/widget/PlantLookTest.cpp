/*
 * Checks which look an entry gets from its local hour, and how the reloader replaces entries as
 * time passes. The first cases pass fixed moments and zones straight to PlantLook. The later ones
 * use ManualTimeline, where a test starts the reloader, sets the clock and calls check() itself,
 * so it never waits for a real timer. They then read the reloader's timeline, its signal and its
 * timer interval.
 */
#include "PlantLookTest.h"

#include "widget/PlantLook.h"
#include "widget/TimelineReloader.h"

#include <QSignalSpy>
#include <QTest>

using namespace tandle::widget;

namespace {

// The text needs its offset: without one Qt would read it in the local zone of the machine that
// runs the test.
QDateTime moment(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

// A provider on a clock the test moves by hand.
struct ManualTimeline {
    // The order of these members matters, as they are initialised from top to bottom: the
    // provider's callback reads now through this, and the reloader is built from the provider.
    QDateTime now;
    PlantProvider provider{{[this] { return now; }, [] { return berlin; }}};
    TimelineReloader reloader{provider};

    explicit ManualTimeline(const char* start) : now(moment(start)) {}
    // Judges the entry in the reloader's timeline, not now itself, so a test sees whether the
    // reloader has taken up a new time.
    bool isDay() const { return PlantLook::forEntry(reloader.timeline().entry, berlin).isDay(); }
};

} // namespace

void PlantLookTest::lookByHour_data() {
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<bool>("day");
    QTest::newRow("midnight") << moment("2024-06-12T00:00:00+02:00") << false;
    // Day runs from 06:00 inclusive to 19:00 exclusive. The rows one millisecond before each edge
    // and the rows exactly on it pin down both ends.
    QTest::newRow("last night second") << moment("2024-06-12T05:59:59.999+02:00") << false;
    QTest::newRow("six o'clock") << moment("2024-06-12T06:00:00+02:00") << true;
    QTest::newRow("noon") << moment("2024-06-12T12:00:00+02:00") << true;
    QTest::newRow("last day second") << moment("2024-06-12T18:59:59.999+02:00") << true;
    QTest::newRow("seven in the evening") << moment("2024-06-12T19:00:00+02:00") << false;
    QTest::newRow("before midnight") << moment("2024-06-12T23:59:00+02:00") << false;
    // This is 05:30 UTC, so an hour taken from UTC instead of the Berlin clock would wrongly give
    // night.
    QTest::newRow("winter morning") << moment("2024-12-12T06:30:00+01:00") << true;
}

void PlantLookTest::lookByHour() {
    QFETCH(QDateTime, date);
    QFETCH(bool, day);
    // The braces build a PlantEntry from the date alone.
    const PlantLook look = PlantLook::forEntry({date}, berlin);
    QCOMPARE(look, day ? PlantLook::day() : PlantLook::night());
}

void PlantLookTest::lookFollowsTheEntrysZone_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("hour");
    QTest::addColumn<bool>("day");
    // One moment, 2024-06-12 13:00 UTC, seen from several places.
    QTest::newRow("Berlin afternoon") << "Europe/Berlin" << 15 << true;
    QTest::newRow("New York morning") << "America/New_York" << 9 << true;
    // Kolkata shows 18:30 at that moment. The hour is cut off, not rounded, so it counts as 18 and
    // is still day.
    QTest::newRow("Kolkata evening, still before seven") << "Asia/Kolkata" << 18 << true;
    QTest::newRow("Lord Howe night") << "Australia/Lord_Howe" << 23 << false;
    QTest::newRow("Los Angeles dawn") << "America/Los_Angeles" << 6 << true;
    QTest::newRow("Honolulu small hours") << "Pacific/Honolulu" << 3 << false;
}

void PlantLookTest::lookFollowsTheEntrysZone() {
    QFETCH(QString, zone);
    QFETCH(int, hour);
    QFETCH(bool, day);
    const PlantEntry entry{moment("2024-06-12T13:00:00Z")};
    const QTimeZone tz(zone.toLatin1());
    // Checking the hour as well as the look shows whether a failure lies in the zone conversion or
    // in the choice between day and night.
    QCOMPARE(PlantLook::hourOf(entry, tz), hour);
    QCOMPARE(PlantLook::forEntry(entry, tz).isDay(), day);
}

void PlantLookTest::nightPreviewShowsTheNightLook() {
    QDateTime now = moment("2024-06-12T22:15:00+02:00");
    const PlantProvider provider({[&] { return now; }, [] { return berlin; }});
    // The placeholder follows the clock just as the snapshot does, so a preview at 22:15 is not a
    // fixed daytime picture.
    QCOMPARE(PlantLook::forEntry(provider.placeholder(), berlin), PlantLook::night());
    QCOMPARE(PlantLook::forEntry(provider.snapshot(), berlin), PlantLook::night());
}

void PlantLookTest::firstTimelineIsTakenAtStart() {
    ManualTimeline t("2024-06-12T10:17:42+02:00");
    // The spy has to exist before start(), or the signal for the first entry would go uncounted.
    QSignalSpy changed(&t.reloader, &TimelineReloader::entryChanged);
    t.reloader.start();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(t.reloader.timeline().entry.date, t.now);
    QCOMPARE(t.reloader.timeline().reloadAfter, moment("2024-06-12T11:00:00+02:00"));
    // From 10:17:42 to 11:00:00 is 42 minutes and 18 seconds, or 2,538,000 milliseconds.
    QCOMPARE(t.reloader.reloadTimerInterval(), (42 * 60 + 18) * 1000);
    QCOMPARE(t.reloader.checkTimerInterval(), TimelineReloader::checkIntervalMs);
}

void PlantLookTest::morningEntryTurnsToDayAtSix() {
    ManualTimeline t("2024-06-12T05:59:30+02:00");
    t.reloader.start();
    QVERIFY(!t.isDay());
    QCOMPARE(t.reloader.timeline().reloadAfter, moment("2024-06-12T06:00:00+02:00"));
    QCOMPARE(t.reloader.reloadTimerInterval(), 30 * 1000);

    // Created after start(), so it counts the renewal alone and not the first entry.
    QSignalSpy changed(&t.reloader, &TimelineReloader::entryChanged);
    t.now = moment("2024-06-12T06:00:00+02:00");
    t.reloader.check();
    QCOMPARE(changed.count(), 1);
    QVERIFY(t.isDay());
    QCOMPARE(t.reloader.timeline().reloadAfter, moment("2024-06-12T07:00:00+02:00"));
}

void PlantLookTest::eveningEntryTurnsToNightAtSeven() {
    ManualTimeline t("2024-06-12T18:59:00+02:00");
    t.reloader.start();
    QVERIFY(t.isDay());
    // Four milliseconds past the edge, as with a timer that fires slightly late.
    t.now = moment("2024-06-12T19:00:00.004+02:00");
    t.reloader.check();
    QVERIFY(!t.isDay());
}

void PlantLookTest::earlyTimerFiringAimsAgain() {
    ManualTimeline t("2024-06-12T18:30:00+02:00");
    t.reloader.start();
    QSignalSpy changed(&t.reloader, &TimelineReloader::entryChanged);
    // A coarse timer may fire a little early: the entry stays and the timer waits the rest.
    t.now = moment("2024-06-12T18:59:59.250+02:00");
    t.reloader.check();
    QCOMPARE(changed.count(), 0);
    QVERIFY(t.isDay());
    // From 18:59:59.250 to 19:00:00.000 there are 750 milliseconds left.
    QCOMPARE(t.reloader.reloadTimerInterval(), 750);
}

void PlantLookTest::checkAfterSleepRenewsAStaleEntry() {
    ManualTimeline t("2024-06-12T03:40:00+02:00");
    t.reloader.start();
    QVERIFY(!t.isDay());
    // The machine slept through several full hours; the periodic check sees the wall clock.
    t.now = moment("2024-06-12T09:12:00+02:00");
    t.reloader.check();
    QVERIFY(t.isDay());
    // One check goes straight to the present: the new entry is dated 09:12, not 04:00 or another
    // of the hours slept through.
    QCOMPARE(t.reloader.timeline().entry.date, t.now);
    QCOMPARE(t.reloader.timeline().reloadAfter, moment("2024-06-12T10:00:00+02:00"));
}

void PlantLookTest::clockSetBackRenewsTheEntry() {
    ManualTimeline t("2024-06-12T20:20:00+02:00");
    t.reloader.start();
    QVERIFY(!t.isDay());
    // The new time lies before the old entry's date and also before its reload at 21:00. Waiting
    // for that reload alone would keep the night look through the afternoon.
    t.now = moment("2024-06-12T14:05:00+02:00");
    t.reloader.check();
    QVERIFY(t.isDay());
    QCOMPARE(t.reloader.timeline().reloadAfter, moment("2024-06-12T15:00:00+02:00"));
}
