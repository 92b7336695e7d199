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

// The whole program under a window manager with "displayStyle" set to "compact": the summon
// shortcut shows the small list beside the pointer, typing filters it, and Return pastes the
// chosen row into the application that was in front.
class TandleCompactX11Test : public QObject {
    Q_OBJECT
    X11TestDesktop& desktop_;
    RunningTandle tandle_;
    QPlainTextEdit editor_;

    bool editorInFront() { return QApplication::activeWindow() == &editor_; }

public:
    explicit TandleCompactX11Test(X11TestDesktop& desktop) : desktop_(desktop) {}

private slots:
    void initTestCase() {
        QVERIFY(desktop_.startWindowManager());
        QVERIFY(showInFront(editor_, QPoint(60, 500), patience));
        tandle_.settings = "displayStyle=compact\n";
        QVERIFY2(tandle_.start(), qPrintable(tandle_.failure));
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void summonShowsTheListAtThePointerAndReturnPastesTheTypedMatch() {
        const QString older = QStringLiteral("older entry אחת");
        const QString newer = QStringLiteral("newer entry 🌱");
        for (const QString& text : {older, newer}) {
            QApplication::clipboard()->setText(text);
            QTRY_COMPARE_WITH_TIMEOUT(itemsWithText(tandle_.database, text), 1LL, patience);
        }
        const QPoint pointer(300, 200);
        QVERIFY(xdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y())}));
        const std::optional<QString> panel = summonFrom(editor_, tandle_.processId(), patience);
        QVERIFY(panel);
        const QRect frame = windowFrame(*panel);
        QCOMPARE(frame.size(), QSize(390, 226));
        // Below and right of the pointer, 8 points away.
        QVERIFY2(qAbs(frame.left() - (pointer.x() + 8)) <= 2 &&
                     qAbs(frame.top() - (pointer.y() + 8)) <= 2,
                 qPrintable(QStringLiteral("panel at %1,%2").arg(frame.left()).arg(frame.top())));

        // The list has no field: the keys go to its key map, which filters by what is typed.
        QVERIFY(xdotool({"type", "--delay", "30", "older"}));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(editorInFront(), patience);
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older, patience);
        QVERIFY(!visibleWindows(tandle_.processId()).contains(*panel));

        // Every showing starts afresh: the query typed last time is gone, so "newer" alone
        // filters the list and its row is pasted after the first.
        QVERIFY(xdotool({"key", "ctrl+b"}));
        QTRY_VERIFY_WITH_TIMEOUT(windowInFrontOf(tandle_.processId()).has_value(), patience);
        QVERIFY(xdotool({"type", "--delay", "30", "newer"}));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_COMPARE_WITH_TIMEOUT(editor_.toPlainText(), older + newer, patience);
    }
};

static int runTest(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    X11TestDesktop desktop;
    QApplication app(argc, argv);
    TandleCompactX11Test test(desktop);
    return QTest::qExec(&test, argc, argv);
}

TANDLE_TEST_MAIN(TandleCompactX11Test, runTest);

#include "TandleCompactX11Test.moc"
