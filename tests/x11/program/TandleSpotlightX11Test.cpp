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

} // namespace

// The whole program under a window manager with "displayStyle" set to "spotlight": the summon
// shortcut shows the spotlight panel, and choosing a row from the keyboard pastes it into the
// application that was in front.
class TandleSpotlightX11Test : public QObject {
    Q_OBJECT
    X11TestDesktop& desktop_;
    RunningTandle tandle_;
    QPlainTextEdit editor_;

    bool editorInFront() { return QApplication::activeWindow() == &editor_; }

public:
    explicit TandleSpotlightX11Test(X11TestDesktop& desktop) : desktop_(desktop) {}

private slots:
    void initTestCase() {
        QVERIFY(desktop_.startWindowManager());
        QVERIFY(showInFront(editor_, QPoint(60, 400), patience));
        tandle_.settings = "displayStyle=spotlight\n";
        QVERIFY2(tandle_.start(), qPrintable(tandle_.failure));
        // Keep the pointer off the panel.
        QVERIFY(xdotool({"mousemove", "5", "790"}));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void summonShowsTheSpotlightAndReturnPastesTheChosenRow() {
        const QString older = QStringLiteral("older entry אחת");
        const QString newer = QStringLiteral("newer entry 🌱");
        for (const QString& text : {older, newer}) {
            QApplication::clipboard()->setText(text);
            QTRY_COMPARE_WITH_TIMEOUT(itemsWithText(tandle_.database, text), 1LL, patience);
        }
        const std::optional<QString> panel = summonFrom(editor_, tandle_.processId(), patience);
        QVERIFY(panel);
        QCOMPARE(windowFrame(*panel).size(), QSize(840, 540));

        // Down to the older row, then Return: copied, the panel hidden, pasted into the editor.
        QVERIFY(xdotool({"key", "Down", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older, patience);
        QVERIFY(!visibleWindows(tandle_.processId()).contains(*panel));
    }
};

static int runTest(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    X11TestDesktop desktop;
    QApplication app(argc, argv);
    TandleSpotlightX11Test test(desktop);
    return QTest::qExec(&test, argc, argv);
}

TANDLE_TEST_MAIN(TandleSpotlightX11Test, runTest);

#include "TandleSpotlightX11Test.moc"
