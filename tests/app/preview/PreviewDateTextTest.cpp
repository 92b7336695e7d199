/*
 * Checks the text for an item's copy time, first by calling abbreviatedDateTime with explicit
 * locales, then through the header label of a real preview view. The expected strings hold only in
 * UTC, so the time zone is fixed before the first test runs. The header test changes the default
 * locale of the whole process, which is set to US English once the tests are done.
 */
#include "tandle/preview/PreviewDateText.h"
#include "app/preview/PreviewFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/preview/QuickLookWindowView.h"

#include <QLabel>
#include <QLocale>
#include <QTest>

#include <ctime>

using namespace tandle;
using tandle::test::PreviewFixture;

namespace {

// 2025-12-14 08:13:20 UTC.
constexpr Date copiedAt{1'765'700'000};

} // namespace

// When an item was copied, in the user's locale: the abbreviated date and the short time.
class PreviewDateTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The variable alone may not reach a C library that has already read its zone; tzset makes
        // it read TZ again.
        qputenv("TZ", "UTC");
        tzset();
    }
    void cleanupTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void eachLocaleWritesItsOwnDate_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("English (US)")
            << QLocale(QLocale::English, QLocale::UnitedStates) << QString("Dec 14, 2025 8:13 AM");
        QTest::newRow("English (UK)")
            << QLocale(QLocale::English, QLocale::UnitedKingdom) << QString("14 Dec 2025 08:13");
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France)
                                << QString::fromUtf8("14 déc. 2025 08:13");
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << QString::fromUtf8("14. Dez. 2025 08:13");
        // The hour has no leading zero here, unlike the French and German "08:13".
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan)
                                  << QString::fromUtf8("2025年12月14日 8:13");
        QTest::newRow("Hebrew") << QLocale(QLocale::Hebrew, QLocale::Israel)
                                << QString::fromUtf8("14 בדצמ׳ 2025 8:13");
    }
    void eachLocaleWritesItsOwnDate() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(abbreviatedDateTime(copiedAt, locale), text);
    }

    // The preview's header follows the user's locale, not one English pattern.
    void previewHeaderUsesTheUsersLocale() {
        // Set before the view is built, because the view is handed no locale of its own.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        PreviewFixture f;
        QuickLookWindowView view(f.model, f.viewServices());
        ClipboardItem item = f.text("Bonjour");
        // The item is a local copy, so this replaces the copy time for the preview without
        // touching the store's record.
        item.createdAt = copiedAt;
        f.model.loadItem(item, std::nullopt, {});
        // Runs the queued work before the label is read.
        f.executor.drain();
        auto* date = view.findChild<QLabel*>(QStringLiteral("itemDate"));
        QVERIFY(date);
        QCOMPARE(date->text(), QString::fromUtf8("14 déc. 2025 08:13"));
    }
};

TANDLE_QTEST_MAIN(PreviewDateTextTest);
#include "PreviewDateTextTest.moc"
