#include "X11TestMain.h"
#include "support/QtTestRegistry.h"
#include "tandle/platform/WindowSystemX11.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

using namespace tandle;

// Clicks heard in other applications, as the panels hear them to close: a click in our own
// window is never one, even when the main thread reads it late, after the pointer has gone
// elsewhere.
class MouseDownsElsewhereX11Test : public QObject {
    Q_OBJECT

    // Well inside and well outside the window below.
    static constexpr QPoint inside{200, 200};
    static constexpr QPoint outside{700, 500};

    // Runs xdotool with `steps`; the main thread waits for it meanwhile, as in a stall, and
    // reads what happened only afterwards.
    static bool stalledWhile(const QStringList& steps) {
        return QProcess::execute("xdotool", steps) == 0;
    }
    static QStringList moveTo(QPoint at) {
        return {"mousemove", QString::number(at.x()), QString::number(at.y())};
    }

    QWidget window_;
    WindowSystemX11 system_;

private slots:
    void initTestCase() {
        window_.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        window_.setGeometry(100, 100, 300, 200);
        window_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window_));
    }

    void clicksAreJudgedByWhereTheyLanded_data() {
        QTest::addColumn<QPoint>("clickAt");
        QTest::addColumn<QPoint>("pointerThen"); // where the pointer is once the click is read
        QTest::addColumn<bool>("elsewhere");
        QTest::newRow("in the window") << inside << inside << false;
        QTest::newRow("in the window, the pointer gone since") << inside << outside << false;
        QTest::newRow("elsewhere") << outside << outside << true;
    }
    void clicksAreJudgedByWhereTheyLanded() {
        QFETCH(QPoint, clickAt);
        QFETCH(QPoint, pointerThen);
        QFETCH(bool, elsewhere);
        QVERIFY(stalledWhile(moveTo({5, 5})));
        int heard = 0;
        const auto monitor = system_.monitorMouseDownsElsewhere([&heard] { ++heard; });
        QVERIFY(monitor);
        QTest::qWait(100); // the monitor's selection is in place
        QVERIFY(stalledWhile(moveTo(clickAt) + QStringList{"click", "1"} + moveTo(pointerThen)));
        if (elsewhere)
            QTRY_COMPARE(heard, 1);
        QTest::qWait(500);
        QCOMPARE(heard, elsewhere ? 1 : 0);
    }
};

static int runMouseDownsElsewhereX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, MouseDownsElsewhereX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(MouseDownsElsewhereX11Test, runMouseDownsElsewhereX11Test);

#include "MouseDownsElsewhereX11Test.moc"
