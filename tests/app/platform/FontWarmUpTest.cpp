#include "tandle/platform/FontWarmUp.h"
#include "support/QtTestRegistry.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>

#include <thread>

using namespace tandle;

class FontWarmUpTest : public QObject {
    Q_OBJECT

private slots:
    // The database is read on a pool thread while the main thread measures text: both find the
    // installed fonts, and the main thread the same list afterwards.
    void readsTheFontsOnAnotherThreadWhileTheMainThreadMeasuresText() {
        bool listed = false;
        std::thread reader([&listed] { listed = warmUpFontDatabase(); });
        const int width = QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("Tandle"));
        reader.join();

        QVERIFY(listed);
        QVERIFY(width > 0);
        QVERIFY(!QFontDatabase::families().isEmpty());
        QVERIFY(warmUpFontDatabase());
    }

    // Made ahead on the thread that draws: every size and weight the panels use loads, and the
    // style has the clear button's icon to find, so both look-ups are done ahead for real.
    void loadsTheFontEnginesAndFindsTheClearButtonIcon() {
        QVERIFY(warmUpFontEngines({9, 10, 11, 12, 13}));
        QVERIFY(warmUpClearButtonIcon());
    }
};

TANDLE_QTEST_MAIN(FontWarmUpTest);
#include "FontWarmUpTest.moc"
