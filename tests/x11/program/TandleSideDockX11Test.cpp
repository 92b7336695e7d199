#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

using namespace tandle::test;

namespace {

// Below the dock's top edge: grip, header, search box and category chips, then the first row.
constexpr int firstRowOffset = 150;

} // namespace

// The whole program under a window manager with the side dock pinned to the left edge: the
// summon shortcut shows the dock, and choosing a row from the keyboard pastes it into the
// application that was in front while the dock stays on screen.
class TandleSideDockX11Test : public ProgramFixture {
    Q_OBJECT

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        QVERIFY2(startProgram({"displayStyle=sidePanel\nsidePanelPinned=true\nsidePanelEdge=left\n",
                               {420, 400},
                               QPoint(900, 790)}),
                 qPrintable(failure_));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    // Right after summoning, the dock's search field has the keyboard; the pinned dock gives it
    // back to the editor, and the paste lands there, not in the dock's field.
    void pinnedDockStaysUpAndThePasteReachesThePreviousWindow() {
        const QString older = QStringLiteral("older entry אחת");
        const QString newer = QStringLiteral("newer entry 🌱");
        QVERIFY2(copyAndAwait({older, newer}), qPrintable(failure_));
        const std::optional<QString> dock = summon();
        QVERIFY(dock);
        QCOMPARE(windowFrame(*dock).width(), 340);

        // Down to the older row, then Return: pasted into the editor, the dock still up.
        QVERIFY(xdotool({"key", "Down", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older, patience);
        QVERIFY(visibleWindows(tandle_.processId()).contains(*dock));
        // Typing goes on in the editor: the dock did not take the keyboard back.
        QVERIFY(xdotool({"type", "!"}));
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older + "!", patience);
        QVERIFY(visibleWindows(tandle_.processId()).contains(*dock));
    }

    // The pinned dock stays up while the user goes on in another window: a click on a row then
    // pastes into that window, not into the one the dock was summoned from.
    void pinnedDockPastesIntoTheWindowTheUserWentTo() {
        const QString editorText = editor_.toPlainText();
        const QString newest = QStringLiteral("third entry ✓");
        std::optional<QString> dock;
        for (const QString& window : visibleWindows(tandle_.processId()))
            if (windowFrame(window).width() == 340)
                dock = window;
        QVERIFY(dock);

        // The user goes to another window, copies there, and only then picks the new row.
        QPlainTextEdit other;
        QVERIFY(showInFront(other, QPoint(420, 120), patience));
        QVERIFY2(copyAndAwait({newest}), qPrintable(failure_));
        // The newest row, the first under the dock's header, search box and chips.
        const QRect frame = windowFrame(*dock);
        QVERIFY(xdotool({"mousemove", QString::number(frame.x() + frame.width() / 2),
                         QString::number(frame.y() + firstRowOffset), "click", "1"}));
        QTRY_COMPARE_WITH_TIMEOUT(other.toPlainText(), newest, patience);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &other, patience);
        QCOMPARE(editor_.toPlainText(), editorText);
        QVERIFY(visibleWindows(tandle_.processId()).contains(*dock));
        QVERIFY(xdotool({"mousemove", "900", "790"}));
    }
};

static int runTandleSideDockX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleSideDockX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleSideDockX11Test, runTandleSideDockX11Test);

#include "TandleSideDockX11Test.moc"
