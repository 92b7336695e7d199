/*
 * Checks the text that tells how long ago an item was copied, in several locales, and that warming
 * up a formatter on another thread does not alter it. Items are dated backwards from one fixed
 * moment, which is also passed in as the present, so results do not depend on when the tests run.
 * The time zone is pinned as well, before the first test.
 */
#include "tandle/system/RelativeTimeText.h"
#include "support/QtTestRegistry.h"

#include <QtTest>

#include <unicode/timezone.h>

#include <thread>
#include <vector>

using namespace tandle;

namespace {

const Date now = Date::fromSecondsSince1970(1'700'000'000.0); // 2023-11-14 22:13:20 UTC

// A negative age gives an item dated after the present, as when clocks disagree.
ClipboardItem copiedSecondsAgo(double seconds) {
    ClipboardItem item;
    item.createdAt = now.addingSeconds(-seconds);
    return item;
}

} // namespace

class RelativeTimeTextTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other tests. ICU takes ownership of the zone, which
    // becomes the default for the whole process.
    void initTestCase() { icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC")); }

    void countsWholeMinutes_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("just now") << "en_US" << 0.0 << "now";
        QTest::newRow("30 s is still now") << "en_US" << 30.0 << "now";
        QTest::newRow("59 s is still now") << "en_US" << 59.0 << "now";
        QTest::newRow("59.9 s is still now") << "en_US" << 59.9 << "now";
        QTest::newRow("60 s is a minute") << "en_US" << 60.0 << "1 minute ago";
        // Units are rounded down, not to the nearest: 119 seconds is 1.98 minutes and still reads
        // as one, just as 5400 seconds reads as one hour.
        QTest::newRow("119 s is one minute") << "en_US" << 119.0 << "1 minute ago";
        QTest::newRow("120 s is two minutes") << "en_US" << 120.0 << "2 minutes ago";
        QTest::newRow("an hour and a half") << "en_US" << 5400.0 << "1 hour ago";
        QTest::newRow("one day") << "en_US" << 86400.0 << "yesterday";
        QTest::newRow("three days") << "en_US" << 3 * 86400.0 << "3 days ago";
        QTest::newRow("ten days") << "en_US" << 10 * 86400.0 << "last week";
        // A future time within the same minute reads as "now" and not as "in 20 seconds".
        QTest::newRow("a few seconds in the future") << "en_US" << -20.0 << "now";
        QTest::newRow("Japanese") << "ja_JP" << 119.0 << "1 分前";
        QTest::newRow("German") << "de_DE" << 86400.0 << "gestern";
        // Arabic has a dual form, so two minutes are written as a word without a digit.
        QTest::newRow("Arabic, right to left") << "ar" << 120.0 << "قبل دقيقتين";
    }
    void countsWholeMinutes() {
        QFETCH(QString, locale);
        QFETCH(double, secondsAgo);
        QFETCH(QString, text);
        RelativeTimeFormatter formatter(locale.toStdString());
        QCOMPARE(
            QString::fromStdString(relativeTimeText(copiedSecondsAgo(secondsAgo), now, formatter)),
            text);
    }

    // The first show warms the shared formatter on a pool thread while the rows already ask it.
    void warmingUpOnAnotherThreadChangesNoText_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << "en_US";
        QTest::newRow("Japanese") << "ja_JP";
        QTest::newRow("Arabic, right to left") << "ar";
    }
    void warmingUpOnAnotherThreadChangesNoText() {
        QFETCH(QString, locale);
        const std::vector<double> ages{0, 59.9, 60, 5400, 86400, 10 * 86400, 400 * 86400};
        std::vector<std::string> cold;
        {
            // The reference texts come from a separate formatter that is never warmed up
            // explicitly.
            RelativeTimeFormatter formatter(locale.toStdString());
            for (double age : ages)
                cold.push_back(relativeTimeText(copiedSecondsAgo(age), now, formatter));
        }
        RelativeTimeFormatter formatter(locale.toStdString());
        // Nothing orders the warm-up against the calls below; either may reach the formatter
        // first, and the text must be the same both ways.
        std::thread warming([&formatter] { formatter.warmUp(); });
        std::vector<std::string> warm;
        for (double age : ages)
            warm.push_back(relativeTimeText(copiedSecondsAgo(age), now, formatter));
        // Joined before any comparison, because a failing QCOMPARE returns at once and destroying
        // a thread that is still joinable ends the process.
        warming.join();
        QCOMPARE(warm, cold);
        // Asks once more when the warm-up has surely finished; index 2 is the age of 60 seconds.
        QCOMPARE(QString::fromStdString(relativeTimeText(copiedSecondsAgo(60), now, formatter)),
                 QString::fromStdString(cold[2]));
        // Two empty texts would also compare equal, so one reference, the one for a day ago, is
        // checked for content.
        QVERIFY(!cold[4].empty());
    }
};

TANDLE_QTEST_GUILESS_MAIN(RelativeTimeTextTest);
#include "RelativeTimeTextTest.moc"
