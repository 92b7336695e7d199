#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

using namespace tandle::test;

// The whole program under a window manager with "displayStyle" set to "spotlight": the summon
// shortcut shows the spotlight panel, and choosing a row from the keyboard pastes it into the
// application that was in front.
class TandleSpotlightX11Test : public ProgramFixture {
    Q_OBJECT

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(startProgram({"displayStyle=spotlight\n", {60, 400}, QPoint(5, 790)}),
                 qPrintable(failure_));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void summonShowsTheSpotlightAndReturnPastesTheChosenRow() {
        const QString older = QStringLiteral("older entry אחת");
        const QString newer = QStringLiteral("newer entry 🌱");
        QVERIFY2(copyAndAwait({older, newer}), qPrintable(failure_));
        const std::optional<QString> panel = summon();
        QVERIFY(panel);
        QCOMPARE(windowFrame(*panel).size(), QSize(840, 540));

        // Down to the older row, then Return: copied, the panel hidden, pasted into the editor.
        QVERIFY(xdotool({"key", "Down", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older, patience);
        QVERIFY(!visibleWindows(tandle_.processId()).contains(*panel));
    }
};

static int runTandleSpotlightX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleSpotlightX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleSpotlightX11Test, runTandleSpotlightX11Test);

#include "TandleSpotlightX11Test.moc"
