/*
 * Drives a toast through its life, from the call to show() through fade-in, display and fade-out
 * until the panel leaves the screen, and checks where the panel is placed. A ManualExecutor stands
 * in for the main queue and the clock: runMain() runs what show() queued, and advance() moves
 * time, so the timing tests need no real waiting. Display time and placement are also checked
 * directly through the static functions displayMilliseconds and panelOrigin. The last two tests
 * use real windows, and so wait for the window system.
 */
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
    // This flag turns false when the fade-out starts, while the panel itself stays visible for
    // another 0.28 s. The tests need both checks to tell fading from gone.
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

        // The clock stands at 0.99, 1.01, 1.27 and 1.29 s in turn, so the start of the fade-out at
        // 1.00 and its end at 1.28 are each caught from both sides.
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
        // 2.5009 s is 2500.9 ms: cutting gives 2500, where rounding would give 2501.
        QTest::newRow("truncated, not rounded") << 2.5009 << 2500;
        QTest::newRow("very short") << 0.05 << 200;
        QTest::newRow("zero") << 0.0 << 200;
        QTest::newRow("negative") << -3.0 << 200;
        // Comparisons with not-a-number are false, so a lower bound written the wrong way round
        // would let it through. It must end at the minimum like the other unusable values.
        QTest::newRow("not a number") << std::nan("") << 200;
        // The value is far beyond an int, and converting such a double is undefined in C++, so the
        // limit has to be applied before the conversion.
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
        // 0.05 s was asked for, yet the capsule is still shown at 0.19 s and hidden at 0.21 s, on
        // either side of the 0.2 s minimum.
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
        // Called at 0.5 s, so the toast is now due to hide at 2.5 s. The steps below check at 2.4,
        // 2.55 and 2.85 s, the last being past the end of the fade at 2.78 s.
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
        // Called at 1.1 s, inside the first fade, which would have taken the panel away at 1.28 s.
        // The check at 1.4 s shows that this step no longer counts; the second toast hides at 2.1
        // s and is gone by 2.4 s.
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
            // The inner scope destroys the presenter right after show(), while the executor lives
            // on and can still run the steps left in it.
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
        // Half of the width left over by a 200 wide panel: (1280 - 200) / 2 = 540. The 12 is the
        // gap below the top of the area.
        QTest::newRow("single display") << QRect(0, 0, 1280, 800) << QPoint(540, 12);
        QTest::newRow("below a top panel") << QRect(0, 28, 1280, 772) << QPoint(540, 40);
        QTest::newRow("second display to the right")
            << QRect(1280, 0, 1920, 1080) << QPoint(2140, 12);
        // The area's own corner is added, also when negative: -1024 + 412 = -612 and -768 + 12 =
        // -756.
        QTest::newRow("display above and left")
            << QRect(-1024, -768, 1024, 768) << QPoint(-612, -756);
        // (1001 - 200) / 2 is 400.5, and the expected place is 401; plain integer division would
        // give 400.
        QTest::newRow("odd width") << QRect(0, 0, 1001, 700) << QPoint(401, 12);
    }

    void panelOriginIsTopCentreOfTheAvailableArea() {
        QFETCH(QRect, available);
        QFETCH(QPoint, origin);
        QCOMPARE(ToastPresenter::panelOrigin(available, ToastPresenter::panelSize), origin);
    }

    // Clear of the program's windows: a toast never covers a panel's search field, nor hides
    // behind a panel.
    void panelKeepsClearOfTheProgramsWindows_data() {
        QTest::addColumn<QList<QRect>>("windows");
        QTest::addColumn<QPoint>("origin");
        // The expected origins are worked out for this screen and a toast of 200 by 48, both
        // repeated in the test method. Change them together.
        const QRect screen(0, 0, 1600, 1000);
        QTest::newRow("none") << QList<QRect>{} << QPoint(700, 12);
        QTest::newRow("a dock at the right edge")
            << QList<QRect>{QRect(1240, 0, 360, 1000)} << QPoint(700, 12);
        // The toast keeps a gap of 12 to the window: 500 - 12 - 200 = 288. The place to the right,
        // 1112, is just as far from the centre, and the left one is expected.
        QTest::newRow("a panel at the top centre, room beside it")
            << QList<QRect>{QRect(500, 30, 600, 500)} << QPoint(288, 12);
        // Only 30 pixels are free above the window, too few for a height of 48, so the toast goes
        // below it: 430 + 12 = 442.
        QTest::newRow("a panel across the top")
            << QList<QRect>{QRect(0, 30, 1600, 400)} << QPoint(700, 442);
        // The gap between the two windows is 10 wide, as is the strip at the right edge, so the
        // toast must pass both: 600 - 12 - 200 = 388.
        QTest::newRow("a popover under the tray and a preview beside it")
            << QList<QRect>{QRect(1150, 27, 440, 600), QRect(600, 27, 540, 420)} << QPoint(388, 12);
        QTest::newRow("no room anywhere: the top centre")
            << QList<QRect>{screen} << QPoint(700, 12);
    }
    void panelKeepsClearOfTheProgramsWindows() {
        QFETCH(QList<QRect>, windows);
        QFETCH(QPoint, origin);
        const QRect screen(0, 0, 1600, 1000);
        const QSize size(200, 48);
        const std::vector<QRect> keepClear(windows.begin(), windows.end());
        const QPoint placed = ToastPresenter::panelOrigin(screen, size, keepClear);
        QCOMPARE(placed, origin);
        QVERIFY(screen.contains(QRect(placed, size)));
        // A window that fills the screen can't be avoided, so this row ends here, before the check
        // for overlap.
        if (windows.size() == 1 && windows.front() == screen)
            return;
        for (const QRect& window : windows)
            QVERIFY(!window.intersects(QRect(placed, size)));
    }

    // In the program: a toast shown over a panel at the top stands clear of it, and a panel that
    // comes up under a toast moves it clear too, above the panel.
    void toastStandsClearOfAPanelShownBeforeOrAfterIt_data() {
        QTest::addColumn<bool>("panelFirst");
        QTest::newRow("panel, then toast") << true;
        QTest::newRow("toast, then panel") << false;
    }
    void toastStandsClearOfAPanelShownBeforeOrAfterIt() {
        QFETCH(bool, panelFirst);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        // A quarter in and half as wide as the area, the panel lies across the centre, where a
        // toast would otherwise stand. On an area 1600 wide it covers 400 to 1199.
        panel.setGeometry(available.x() + available.width() / 4, available.y() + 30,
                          available.width() / 2, available.height() / 3);
        ManualExecutor executor;
        ToastPresenter toast(executor);
        // The lambda must return nothing, because QVERIFY leaves it with a plain return. Waiting
        // until the window is active makes sure that it is really up before the test goes on.
        const auto showPanel = [&] {
            panel.show();
            panel.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&panel));
        };
        if (panelFirst)
            showPanel();
        // The 5 s are counted on the manual clock, which this test does not advance, so the toast
        // can't time out during the real waits below.
        toast.show("Text copied", 5.0);
        executor.runMain();
        if (!panelFirst)
            showPanel();
        // Checked repeatedly while events are processed, since the move may follow the panel's
        // appearance only after a few turns of the event loop.
        QTRY_VERIFY(!toast.panel()->frameGeometry().intersects(panel.frameGeometry()));
        QVERIFY(available.contains(toast.panel()->frameGeometry()));
    }

    void panelIsPlacedOnTheScreenAndTakesNeitherFocusNorClicks() {
        QWidget window;
        // Below the toast's place, which it would otherwise keep clear of.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        window.setGeometry(available.x() + 10, available.bottom() - 200, 200, 150);
        window.show();
        window.activateWindow();
        // The window must be active before the toast is shown; otherwise the last check could not
        // tell whether the toast had taken the focus.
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
