#include "tandle/toast/ToastPresenter.h"
#include "support/QtTestRegistry.h"

#include "core/support/ManualExecutor.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <limits>

using namespace tandle;

class ToastPresenterTest : public QObject {
    Q_OBJECT

    // The phases as a viewer sees them: the panel on screen, and whether the capsule is shown.
    static bool onScreen(const ToastPresenter& t) { return t.panel() && t.panel()->isVisible(); }
    static bool shown(const ToastPresenter& t) { return t.model().visible.get(); }

private slots:
    void toastFadesInStaysAndIsOrderedOutAfterTheFade() {
        ManualExecutor executor;
        ToastPresenter toast(executor);
        toast.show("Text copied", 1.0);
        QVERIFY(onScreen(toast));
        QCOMPARE(toast.model().message.get(), QString("Text copied"));
        QVERIFY(!shown(toast)); // the fade-in starts on the next turn of the main queue
        executor.runMain();
        QVERIFY(shown(toast));

        executor.advance(0.99);
        QVERIFY(shown(toast));
        executor.advance(0.02); // 1 s after the call: fading out, still on screen
        QVERIFY(!shown(toast));
        QVERIFY(onScreen(toast));
        executor.advance(0.26);
        QVERIFY(onScreen(toast));
        executor.advance(0.02); // 0.28 s after the fade-out started
        QVERIFY(!onScreen(toast));
    }

    void displayTimeIsTruncatedAndNeverUnderTwoHundredMilliseconds_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("one second") << 1.0 << 1000;
        QTest::newRow("truncated, not rounded") << 2.5009 << 2500;
        QTest::newRow("very short") << 0.05 << 200;
        QTest::newRow("zero") << 0.0 << 200;
        QTest::newRow("negative") << -3.0 << 200;
        QTest::newRow("not a number") << std::nan("") << 200;
        QTest::newRow("too long to count") << 1e300 << std::numeric_limits<int>::max();
    }

    void displayTimeIsTruncatedAndNeverUnderTwoHundredMilliseconds() {
        QFETCH(double, seconds);
        QFETCH(int, milliseconds);
        QCOMPARE(ToastPresenter::displayMilliseconds(seconds), milliseconds);
    }

    void veryShortToastStaysTwoHundredMilliseconds() {
        ManualExecutor executor;
        ToastPresenter toast(executor);
        toast.show("Done", 0.05);
        executor.runMain();
        executor.advance(0.19);
        QVERIFY(shown(toast));
        executor.advance(0.02);
        QVERIFY(!shown(toast));
    }

    void secondToastReplacesTheFirstAndGetsItsFullTime() {
        ManualExecutor executor;
        ToastPresenter toast(executor);
        toast.show("First", 2.0);
        executor.runMain();
        executor.advance(0.5);
        toast.show(QString::fromUtf8("Второй · ثانية 🎉"), 2.0);
        QCOMPARE(toast.model().message.get(), QString::fromUtf8("Второй · ثانية 🎉"));
        executor.advance(1.9); // past the first toast's 2 s: its hide never happens
        QVERIFY(shown(toast));
        QVERIFY(onScreen(toast));
        executor.advance(0.15); // 2 s after the second call
        QVERIFY(!shown(toast));
        executor.advance(0.3);
        QVERIFY(!onScreen(toast));
    }

    void toastDuringAFadeOutComesBackAndStaysOnScreen() {
        ManualExecutor executor;
        ToastPresenter toast(executor);
        toast.show("First", 1.0);
        executor.runMain();
        executor.advance(1.1); // fading out
        QVERIFY(!shown(toast));
        toast.show("Second", 1.0);
        executor.runMain();
        QVERIFY(shown(toast));
        executor.advance(0.3); // the first toast would have ordered the panel out by now
        QVERIFY(onScreen(toast));
        QVERIFY(shown(toast));
        executor.advance(1.0);
        QVERIFY(!onScreen(toast));
    }

    void pendingStepsDoNothingOnceThePresenterIsGone() {
        ManualExecutor executor;
        {
            ToastPresenter toast(executor);
            toast.show("Gone soon", 1.0);
        }
        executor.runMain();
        executor.advance(2.0); // would touch a destroyed presenter; the sanitizers would say so
        QCOMPARE(executor.pendingDelayed(), std::size_t(0));
    }

    void panelOriginIsTopCentreOfTheAvailableArea_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("single display") << QRect(0, 0, 1280, 800) << QPoint(540, 12);
        QTest::newRow("below a top panel") << QRect(0, 28, 1280, 772) << QPoint(540, 40);
        QTest::newRow("second display to the right")
            << QRect(1280, 0, 1920, 1080) << QPoint(2140, 12);
        QTest::newRow("display above and left")
            << QRect(-1024, -768, 1024, 768) << QPoint(-612, -756);
        QTest::newRow("odd width") << QRect(0, 0, 1001, 700) << QPoint(401, 12);
    }

    void panelOriginIsTopCentreOfTheAvailableArea() {
        QFETCH(QRect, available);
        QFETCH(QPoint, origin);
        QCOMPARE(ToastPresenter::panelOrigin(available, ToastPresenter::panelSize), origin);
    }

    void panelIsPlacedOnTheScreenAndTakesNeitherFocusNorClicks() {
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ManualExecutor executor;
        ToastPresenter toast(executor);
        toast.show("Image copied", 1.0);
        QWidget* panel = toast.panel();
        QCOMPARE(panel->size(), ToastPresenter::panelSize);
        QCOMPARE(panel->pos(),
                 ToastPresenter::panelOrigin(QGuiApplication::primaryScreen()->availableGeometry(),
                                             ToastPresenter::panelSize));
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QCOMPARE(QApplication::activeWindow(), &window);
    }
};

TANDLE_QTEST_MAIN(ToastPresenterTest);
#include "ToastPresenterTest.moc"
