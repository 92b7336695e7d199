/*
 * Checks the texts and ring segments of the Storage page against tables of inputs and expected
 * results: shares, counts with their plurals, clearing messages, sizes and the parts of the donut
 * chart. No store, window or executor is needed, as each check calls a function with plain values
 * and compares what it returns. Where a locale matters it is passed in, so the results do not hang
 * on the machine's settings. A slot ending in _data fills the rows and its partner fetches the
 * columns by name and type, so the two must change together.
 */
#include "tandle/settings/StorageTexts.h"
#include "support/QtTestRegistry.h"
#include "tandle/settings/StorageDonutChart.h"

#include <QTest>

using namespace tandle;
using namespace tandle::storage_texts;

class StorageTextsTest : public QObject {
    Q_OBJECT

private slots:
    // A total of zero or less gives "0%" without a division. A share above zero but under one per
    // cent reads "< 1%", so that a small part is not shown as nothing. From there on the share is
    // rounded to the nearest whole number.
    void percentOfTheTotal_data() {
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        // The ll suffix matters: Qt Test checks the type of each value against its column, and a
        // plain int does not match qint64.
        QTest::newRow("empty total") << 0ll << 0ll << "0%";
        QTest::newRow("part of an empty total") << 5ll << 0ll << "0%";
        QTest::newRow("negative total") << 5ll << -3ll << "0%";
        QTest::newRow("nothing of something") << 0ll << 100ll << "0%";
        QTest::newRow("one byte in a thousand") << 1ll << 1000ll << "< 1%";
        // 9 of 1000 is 0.9 per cent, which rounding would turn into 1. The test for "< 1%" must
        // therefore look at the share before it is rounded.
        QTest::newRow("just under one per cent") << 9ll << 1000ll << "< 1%";
        QTest::newRow("exactly one per cent") << 10ll << 1000ll << "1%";
        QTest::newRow("a third") << 1ll << 3ll << "33%";
        QTest::newRow("two thirds round up") << 2ll << 3ll << "67%";
        QTest::newRow("99.6 reads 100") << 996ll << 1000ll << "100%";
        QTest::newRow("all of it") << 42ll << 42ll << "100%";
        // Trillions of bytes do not fit in 32 bits, so a narrower type anywhere in the calculation
        // would show here.
        QTest::newRow("large sizes") << 3'000'000'000'000ll << 4'000'000'000'000ll << "75%";
    }
    void percentOfTheTotal() {
        QFETCH(qint64, part);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(percentText(part, total), text);
    }

    // The header groups digits as the locale does; the legend rows never group.
    void entryCountsAndPlurals_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("tags");
        QTest::newRow("zero takes the plural") << 0ll << "en_US"
                                               << "0 entries"
                                               << "0 files"
                                               << "0 items"
                                               << "0 tags";
        QTest::newRow("one takes the singular") << 1ll << "en_US"
                                                << "1 entry"
                                                << "1 file"
                                                << "1 item"
                                                << "1 tag";
        QTest::newRow("two") << 2ll << "en_US"
                             << "2 entries"
                             << "2 files"
                             << "2 items"
                             << "2 tags";
        QTest::newRow("grouped in English") << 12345ll << "en_US"
                                            << "12,345 entries"
                                            << "12345 files"
                                            << "12345 items"
                                            << "12345 tags";
        QTest::newRow("grouped in German") << 12345ll << "de_DE"
                                           << "12.345 entries"
                                           << "12345 files"
                                           << "12345 items"
                                           << "12345 tags";
        // The locale changes the digits and the separator, while the noun stays English.
        QTest::newRow("Arabic digits in the header only")
            << 12345ll << "ar_EG" << QStringLiteral("١٢٬٣٤٥ entries") << "12345 files"
            << "12345 items"
            << "12345 tags";
        // Only exactly 1 takes the singular; a test on the size without its sign would give "-1
        // entry".
        QTest::newRow("minus one is not one") << -1ll << "en_US"
                                              << "-1 entries"
                                              << "-1 files"
                                              << "-1 items"
                                              << "-1 tags";
    }
    void entryCountsAndPlurals() {
        QFETCH(qint64, count);
        QFETCH(QString, locale);
        QFETCH(QString, header);
        QFETCH(QString, files);
        QFETCH(QString, items);
        QFETCH(QString, tags);
        // Only the header's function takes a locale. countText() has none, which is why 12345
        // looks the same in the legend columns of all three locales.
        QCOMPARE(entryCountText(count, QLocale(locale)), header);
        QCOMPARE(countText(count, QStringLiteral("file")), files);
        QCOMPARE(countText(count, QStringLiteral("item")), items);
        QCOMPARE(countText(count, QStringLiteral("tag")), tags);
    }

    void clearingTexts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("informative");
        QTest::addColumn<QString>("toast");
        // This end of the sentence does not depend on the count, so the rows share it. Adding it
        // to a literal gives a QString, the type the column needs.
        const QString tail = QStringLiteral(
            ", including Tandle's cached copies. Original files and screenshots are not deleted.");
        QTest::newRow("one item") << 1ll
                                  << "This permanently removes 1 unstarred and untagged item" + tail
                                  << "Cleared 1 items; starred and tagged items kept";
        QTest::newRow("two items")
            << 2ll << "This permanently removes 2 unstarred and untagged items" + tail
            << "Cleared 2 items; starred and tagged items kept";
        QTest::newRow("many, not grouped")
            << 123456ll << "This permanently removes 123456 unstarred and untagged items" + tail
            << "Cleared 123456 items; starred and tagged items kept";
        QTest::newRow("nothing deleted")
            << 0ll << "This permanently removes 0 unstarred and untagged items" + tail
            << "Cleared 0 items; starred and tagged items kept";
    }
    void clearingTexts() {
        QFETCH(qint64, count);
        QFETCH(QString, informative);
        QFETCH(QString, toast);
        QCOMPARE(clearRegularInformativeText(count), informative);
        QCOMPARE(clearedRegularToast(count), toast);
    }

    // A unit is 1000 times the one before: 1,500,000 bytes are 1.5 MB, where steps of 1024 would
    // give about 1.4. Sizes under 1000 are written out in bytes, and a whole number carries no
    // decimals, as in "2 GB".
    void sizesUseDecimalUnits() {
        const QLocale english(QStringLiteral("en_US"));
        QCOMPARE(sizeText(0, english), QStringLiteral("0 bytes"));
        QCOMPARE(sizeText(999, english), QStringLiteral("999 bytes"));
        QCOMPARE(sizeText(1'500'000, english), QStringLiteral("1.5 MB"));
        QCOMPARE(sizeText(2'000'000'000, english), QStringLiteral("2 GB"));
    }

    // Segments are fractions of the full ring, laid end to end from 0. With 50, 25 and 25 of 100
    // the images end at 0.5, the database at 0.75 and the rest at 1.
    void ringSegments_data() {
        QTest::addColumn<qint64>("images");
        QTest::addColumn<qint64>("database");
        QTest::addColumn<qint64>("other");
        QTest::addColumn<QList<double>>("expected"); // from/to for each segment
        QTest::newRow("nothing: only the track")
            << 0ll << 0ll << 0ll << QList<double>{0, 0, 0, 0, 0, 0};
        QTest::newRow("only images close the ring")
            << 500ll << 0ll << 0ll << QList<double>{0, 1, 0, 0, 0, 0};
        QTest::newRow("only the database") << 0ll << 7ll << 0ll << QList<double>{0, 0, 0, 1, 0, 0};
        QTest::newRow("all three follow each other")
            << 50ll << 25ll << 25ll << QList<double>{0, 0.5, 0.5, 0.75, 0.75, 1};
        // Images take 1 of 4, so they end at 0.25 and the other files start there. The empty
        // database between them is given as 0 to 0, not as 0.25 to 0.25.
        QTest::newRow("images and other files")
            << 1ll << 0ll << 3ll << QList<double>{0, 0.25, 0, 0, 0.25, 1};
    }
    void ringSegments() {
        QFETCH(qint64, images);
        QFETCH(qint64, database);
        QFETCH(qint64, other);
        QFETCH(QList<double>, expected);
        const auto segments = StorageDonutChart::segments(
            {.imageBytes = images, .databaseBytes = database, .metadataBytes = other});
        // The order is images, database, metadata. Each has two numbers in the list, so segment 1
        // is checked against places 2 and 3.
        for (int i = 0; i < 3; ++i) {
            // QCOMPARE allows doubles a relative tolerance, which leaves no room at zero: an
            // expected 0 must come out as exactly 0.
            QCOMPARE(segments[std::size_t(i)].from, expected[2 * i]);
            QCOMPARE(segments[std::size_t(i)].to, expected[2 * i + 1]);
        }
    }
};

// The class is declared with Q_OBJECT in a source file, so the generated .moc must be included
// here, after the class.
TANDLE_QTEST_MAIN(StorageTextsTest);
#include "StorageTextsTest.moc"
