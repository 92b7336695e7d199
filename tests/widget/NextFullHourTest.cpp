/*
 * Runs the next-full-hour calculation against hand-written moments in many time zones, then checks
 * that the widget's timeline reloads at the moment it yields. The data function fills rows of
 * zone, current moment and expected moment, and Qt Test runs the matching test body once per row.
 * The other cases leave out the zone or the time, or feed PlantProvider a clock and a zone through
 * callbacks, so the results do not hang on the machine's own clock or zone.
 */
#include "NextFullHourTest.h"

#include "widget/NextFullHour.h"
#include "widget/PlantProvider.h"

#include <QTest>

using namespace tandle::widget;

namespace {

// Reads an ISO text, milliseconds included. The assertion stops a debug build at a mistyped row,
// which would otherwise pass an invalid time to the code under test.
QDateTime at(const char* iso) {
    const QDateTime result = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    Q_ASSERT(result.isValid());
    return result;
}

} // namespace

// Times carry their offset, so the moments on either side of a clock change are unambiguous.
void NextFullHourTest::nextFullHour_data() {
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("within an hour")
        << "Europe/Berlin" << at("2024-06-12T10:17:42+02:00") << at("2024-06-12T11:00:00+02:00");
    // The result is strictly later than now: a reload that lands exactly on 10:00 is sent on to
    // 11:00, not back to the moment it already has.
    QTest::newRow("exactly on the hour: the following one")
        << "Europe/Berlin" << at("2024-06-12T10:00:00+02:00") << at("2024-06-12T11:00:00+02:00");
    QTest::newRow("a millisecond before the hour")
        << "Europe/Berlin" << at("2024-06-12T10:59:59.999+02:00")
        << at("2024-06-12T11:00:00+02:00");
    QTest::newRow("a millisecond after the hour")
        << "Europe/Berlin" << at("2024-06-12T11:00:00.001+02:00")
        << at("2024-06-12T12:00:00+02:00");
    QTest::newRow("late evening: midnight of the next day")
        << "Europe/Berlin" << at("2024-06-12T23:30:00+02:00") << at("2024-06-13T00:00:00+02:00");
    QTest::newRow("new year") << "Europe/Berlin" << at("2024-12-31T23:59:59+01:00")
                              << at("2025-01-01T00:00:00+01:00");
    // 01:30+01:00 is 00:30 UTC and 03:00+02:00 is 01:00 UTC, so the wait is half an hour although
    // the clock reading moves on by an hour and a half.
    QTest::newRow("clocks forward: 02:00 is skipped")
        << "Europe/Berlin" << at("2024-03-31T01:30:00+01:00") << at("2024-03-31T03:00:00+02:00");
    QTest::newRow("clocks forward: from the last hour before")
        << "Europe/Berlin" << at("2024-03-31T01:00:00+01:00") << at("2024-03-31T03:00:00+02:00");
    QTest::newRow("clocks back: first occurrence of 02:00")
        << "Europe/Berlin" << at("2024-10-27T01:30:00+02:00") << at("2024-10-27T02:00:00+02:00");
    // The first 02:30 is 00:30 UTC and the second 02:00 is 01:00 UTC: the answer reads earlier on
    // the clock, yet comes thirty minutes later.
    QTest::newRow("clocks back: the repeat starts on a full hour")
        << "Europe/Berlin" << at("2024-10-27T02:30:00+02:00") << at("2024-10-27T02:00:00+01:00");
    QTest::newRow("clocks back: after the repeated hour")
        << "Europe/Berlin" << at("2024-10-27T02:30:00+01:00") << at("2024-10-27T03:00:00+01:00");
    QTest::newRow("New York forward")
        << "America/New_York" << at("2024-03-10T01:45:00-05:00") << at("2024-03-10T03:00:00-04:00");
    QTest::newRow("New York back, first 01:00")
        << "America/New_York" << at("2024-11-03T00:30:00-04:00") << at("2024-11-03T01:00:00-04:00");
    QTest::newRow("New York back, second 01:00")
        << "America/New_York" << at("2024-11-03T01:30:00-04:00") << at("2024-11-03T01:00:00-05:00");
    // Full hours here fall on half past in UTC. Rounding 04:47:42 UTC up would give 05:00, which
    // is 10:30 in Kolkata; the right answer is 05:30 UTC.
    QTest::newRow("half-hour offset")
        << "Asia/Kolkata" << at("2024-06-12T10:17:42+05:30") << at("2024-06-12T11:00:00+05:30");
    QTest::newRow("quarter-hour offset")
        << "Asia/Kathmandu" << at("2024-06-12T23:59:00+05:45") << at("2024-06-13T00:00:00+05:45");
    QTest::newRow("half-hour offset and half-hour shift")
        << "Australia/Lord_Howe" << at("2024-06-12T10:17:00+10:30")
        << at("2024-06-12T11:00:00+10:30");
    // 02:00 jumps to 02:30, which is no full hour.
    QTest::newRow("half-hour shift forward")
        << "Australia/Lord_Howe" << at("2024-10-06T01:45:00+10:30")
        << at("2024-10-06T03:00:00+11:00");
    // 02:00 falls back to 01:30, so 02:00 first comes half an hour later.
    QTest::newRow("half-hour shift back")
        << "Australia/Lord_Howe" << at("2024-04-07T01:45:00+11:00")
        << at("2024-04-07T02:00:00+10:30");
    // Samoa skipped 30 December 2011 entirely.
    QTest::newRow("a skipped day")
        << "Pacific/Apia" << at("2011-12-29T23:30:00-10:00") << at("2011-12-31T00:00:00+14:00");
    QTest::newRow("UTC") << "UTC" << at("2024-06-12T10:17:42Z") << at("2024-06-12T11:00:00Z");
}

void NextFullHourTest::nextFullHour() {
    QFETCH(QString, zone);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, expected);
    const QTimeZone tz(zone.toLatin1());
    QVERIFY2(tz.isValid(), qPrintable(zone));

    // The namespace is spelled out because inside this method the plain name finds the test method
    // itself, which takes no arguments.
    const std::optional<QDateTime> next = tandle::widget::nextFullHour(now, tz);
    QVERIFY(next.has_value());
    // In UTC, two moments with the same local reading stay apart, such as the two 02:00s of an
    // autumn night.
    QCOMPARE(next->toUTC(), expected.toUTC());
    // Checks the full hour on the local clock as well, independently of the expected column.
    const QTime local = next->toTimeZone(tz).time();
    QCOMPARE(local.minute(), 0);
    QCOMPARE(local.second(), 0);
    QCOMPARE(local.msec(), 0);
}

void NextFullHourTest::noZoneGivesNoHour() {
    // One input is missing at a time, first the zone and then the moment, so each has to be
    // rejected on its own.
    QVERIFY(!tandle::widget::nextFullHour(at("2024-06-12T10:17:42Z"), QTimeZone()).has_value());
    QVERIFY(!tandle::widget::nextFullHour(QDateTime(), QTimeZone::utc()).has_value());
}

void NextFullHourTest::timelineReloadsAtTheNextFullHour() {
    QDateTime now = at("2024-06-12T23:30:00+02:00");
    const PlantProvider provider(
        {[&] { return now; }, [] { return QTimeZone(QByteArrayLiteral("Europe/Berlin")); }});
    const PlantTimeline timeline = provider.timeline();
    QCOMPARE(timeline.entry.date, now);
    QCOMPARE(timeline.reloadAfter, at("2024-06-13T00:00:00+02:00"));
}

void NextFullHourTest::timelineWithoutAHourReloadsAnHourOn() {
    QDateTime now = at("2024-06-12T10:17:42Z");
    // Without a valid zone there is no full hour to aim at, so the reload falls exactly one hour
    // after now, at 11:17:42.
    const PlantProvider provider({[&] { return now; }, [] { return QTimeZone(); }});
    QCOMPARE(provider.timeline().reloadAfter, at("2024-06-12T11:17:42Z"));
}

void NextFullHourTest::placeholderAndSnapshotCarryTheCurrentMoment() {
    QDateTime now = at("2024-06-12T21:10:00+02:00");
    const PlantProvider provider({[&] { return now; }, [] { return QTimeZone::utc(); }});
    QCOMPARE(provider.placeholder().date, now);
    QCOMPARE(provider.snapshot().date, now);
    // The callback holds now by reference, so the provider sees the new time. A snapshot that kept
    // the first reading would fail the next comparison.
    now = now.addSecs(90);
    QCOMPARE(provider.snapshot().date, now);
}
