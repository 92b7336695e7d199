#include "support/QtTestRegistry.h"
#include "x11/program/ProgramDriver.h"
#include "x11/program/TandleProcess.h"

#include <QApplication>
#include <QClipboard>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QTest>

// Xlib after Qt: its macros clash with Qt's names.
#include "x11/focus/X11TestDesktop.h"
#include <sqlite3.h>

#include <optional>

using namespace tandle::test;

namespace {

// Every wait is bounded; a machine busy with the parallel suite may take its time.
constexpr int patience = 30000;
// Below the dock's top edge: grip, header, search box and category chips, then the first row.
constexpr int firstRowOffset = 150;

} // namespace

// The whole program under a window manager with the side dock pinned to the left edge: the
// summon shortcut shows the dock, and choosing a row from the keyboard pastes it into the
// application that was in front while the dock stays on screen.
class TandleSideDockX11Test : public QObject {
    Q_OBJECT
    X11TestDesktop& desktop_;
    RunningTandle tandle_;
    QPlainTextEdit editor_;

    bool editorInFront() { return QApplication::activeWindow() == &editor_; }

public:
    explicit TandleSideDockX11Test(X11TestDesktop& desktop) : desktop_(desktop) {}

private slots:
    void initTestCase() {
        QVERIFY(desktop_.startWindowManager());
        QVERIFY(showInFront(editor_, QPoint(420, 400), patience));
        tandle_.settings = "displayStyle=sidePanel\nsidePanelPinned=true\nsidePanelEdge=left\n";
        QVERIFY2(tandle_.start(), qPrintable(tandle_.failure));
        // Keep the pointer off the dock.
        QVERIFY(xdotool({"mousemove", "900", "790"}));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    // Right after summoning, the dock's search field has the keyboard; the pinned dock gives it
    // back to the editor, and the paste lands there, not in the dock's field.
    void pinnedDockStaysUpAndThePasteReachesThePreviousWindow() {
        const QString older = QStringLiteral("older entry אחת");
        const QString newer = QStringLiteral("newer entry 🌱");
        for (const QString& text : {older, newer}) {
            QApplication::clipboard()->setText(text);
            QTRY_COMPARE_WITH_TIMEOUT(itemsWithText(tandle_.database, text), 1LL, patience);
        }
        const std::optional<QString> dock = summonFrom(editor_, tandle_.processId(), patience);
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
        QApplication::clipboard()->setText(newest);
        QTRY_COMPARE_WITH_TIMEOUT(itemsWithText(tandle_.database, newest), 1LL, patience);
        std::optional<QString> dock;
        for (const QString& window : visibleWindows(tandle_.processId()))
            if (windowFrame(window).width() == 340)
                dock = window;
        QVERIFY(dock);

        QPlainTextEdit other;
        QVERIFY(showInFront(other, QPoint(420, 120), patience));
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

static int runTest(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    X11TestDesktop desktop;
    QApplication app(argc, argv);
    TandleSideDockX11Test test(desktop);
    return QTest::qExec(&test, argc, argv);
}

TANDLE_TEST_MAIN(TandleSideDockX11Test, runTest);

#include "TandleSideDockX11Test.moc"
