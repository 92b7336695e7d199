/*
 * Checks the two pure halves of the update feed without any network: ordering and validating
 * version strings, and turning feed JSON into a release. The slots ending in _data fill a table,
 * and the slot of the same name then runs once per row. The parse tests take the variant that
 * UpdateFeed::parse returns and require its UpdateRelease alternative.
 */
#include "tandle/shell/UpdateFeed.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;

namespace {
// The "extra" array is a member the parser must skip, and the Arabic notes must survive UTF-8
// decoding unchanged.
constexpr const char* fullFeed =
    "{\"version\":\"2.0\",\"url\":\"https://example.org/d\",\"notes\":\"ملاحظات\",\"extra\":[1]}";
constexpr const char* feedWithoutNotes = "{\"version\":\"2.0\",\"url\":\"http://example.org\"}";
} // namespace

class UpdateFeedTest : public QObject {
    Q_OBJECT

private slots:
    void versionsCompareByNumberNotByText_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << "1.4.2"
                               << "1.4.2" << 0;
        QTest::newRow("missing parts are zero") << "1.4"
                                                << "1.4.0.0" << 0;
        QTest::newRow("ten after nine") << "1.10"
                                        << "1.9" << 1;
        QTest::newRow("patch") << "1.4.1"
                               << "1.4.2" << -1;
        QTest::newRow("major wins") << "2"
                                    << "1.99.99" << 1;
        QTest::newRow("leading zeros") << "1.04"
                                       << "1.4" << 0;
    }
    void versionsCompareByNumberNotByText() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int result = UpdateFeed::compareVersions(a, b);
        // Reduces the result to -1, 0 or 1, so compareVersions may return any magnitude.
        QCOMPARE((result > 0) - (result < 0), order);
        const int reverse = UpdateFeed::compareVersions(b, a);
        // Swapping the arguments must flip the sign: "1.10" against "1.9" gives 1, so "1.9"
        // against "1.10" must give -1.
        QCOMPARE((reverse > 0) - (reverse < 0), -order);
    }

    void onlyDottedNumbersAreVersions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("three parts") << "0.1.0" << true;
        QTest::newRow("one part") << "7" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("v prefix") << "v1.2" << false;
        QTest::newRow("pre-release") << "1.2-beta" << false;
        QTest::newRow("empty part") << "1..2" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
        // 12345678901 does not fit in 32 bits, so the part must be refused rather than wrapped.
        QTest::newRow("overflowing part") << "1.12345678901" << false;
        // Unicode counts these as decimal digits, so a general digit test would let them through.
        QTest::newRow("arabic-indic digits") << "١.٢" << false;
        QTest::newRow("negative") << "-1.0" << false;
    }
    void onlyDottedNumbersAreVersions() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(UpdateFeed::versionParts(text).has_value(), valid);
    }

    void feedKeepsVersionAddressAndNotesAndIgnoresOtherMembers() {
        const auto parsed = UpdateFeed::parse(fullFeed);
        const auto* release = std::get_if<UpdateRelease>(&parsed);
        // get_if gives null when parsing failed; QVERIFY then leaves the test before the pointer
        // is used.
        QVERIFY(release);
        QCOMPARE(release->version, QStringLiteral("2.0"));
        QCOMPARE(release->url.toString(), QStringLiteral("https://example.org/d"));
        QCOMPARE(release->notes, QStringLiteral("ملاحظات"));
    }

    void feedWithoutNotesHasEmptyNotes() {
        const auto parsed = UpdateFeed::parse(feedWithoutNotes);
        QVERIFY(std::holds_alternative<UpdateRelease>(parsed));
        QVERIFY(std::get<UpdateRelease>(parsed).notes.isEmpty());
    }
};

TANDLE_QTEST_GUILESS_MAIN(UpdateFeedTest);
#include "UpdateFeedTest.moc"
