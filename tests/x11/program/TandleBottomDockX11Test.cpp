#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

#include <QScreen>

using namespace tandle::test;

// The whole program under a window manager with the tray's strip along the bottom of the
// screen, the dock on the bottom edge: it stands 8 above the strip, and when the stack bar makes
// it taller it grows upwards, its footer still on screen, and comes back down after.
class TandleBottomDockX11Test : public ProgramFixture {
    Q_OBJECT

    std::optional<QString> dock_;
    QRect area_;

    // The dock at rest, 230 high or `taller`, its foot 8 above the work area's bottom.
    bool restsAtItsFoot(bool taller = false) {
        return QTest::qWaitFor(
            [&] {
                const QRect frame = windowFrame(*dock_);
                const bool high = taller ? frame.height() > 230 : frame.height() == 230;
                return high && frame.bottom() == area_.bottom() - 8 && frame.width() == 860;
            },
            patience);
    }

public:
    using ProgramFixture::ProgramFixture;

private slots:
    void initTestCase() {
        Setup setup{"displayStyle=sidePanel\nsidePanelPinned=true\nsidePanelEdge=bottom\n",
                    {60, 100},
                    QPoint(640, 200)};
        setup.trayEdge = QStringLiteral("bottom");
        setup.trayReservesStrip = true;
        QVERIFY2(startProgram(setup), qPrintable(failure_));
        QVERIFY2(copyAndAwait({QStringLiteral("first clip"), QStringLiteral("second clip")}),
                 qPrintable(failure_));
        // The tray's strip takes the foot of the screen away from windows (_NET_WORKAREA).
        const QScreen* screen = QGuiApplication::primaryScreen();
        QTRY_VERIFY_WITH_TIMEOUT(screen->availableGeometry().bottom() < screen->geometry().bottom(),
                                 patience);
        area_ = screen->availableGeometry();
        dock_ = summon();
        QVERIFY(dock_);
    }

    void cleanupTestCase() { QCOMPARE(tandle_.state(), QProcess::Running); }

    void theDockStandsAboveThePanelStrip() { QVERIFY2(restsAtItsFoot(), "not at its foot"); }

    // "Select" in the footer opens the stack bar above the strip of cards; "Done" closes it.
    void theStackBarGrowsTheDockUpwards() {
        QVERIFY(restsAtItsFoot());
        const QRect frame = windowFrame(*dock_);
        const QPoint toggle(frame.left() + 34, frame.bottom() - 10);
        QVERIFY(xdotool(
            {"mousemove", QString::number(toggle.x()), QString::number(toggle.y()), "click", "1"}));
        QVERIFY2(restsAtItsFoot(true), "the taller dock ran past its foot");
        QVERIFY(windowFrame(*dock_).top() >= area_.top());

        // The footer stayed where it was: its toggle, now "Done", is under the pointer still.
        QVERIFY(xdotool({"click", "1"}));
        QVERIFY2(restsAtItsFoot(), "the dock did not come back to its height");
        QVERIFY(movePointer({640, 200}));
    }
};

static int runTandleBottomDockX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleBottomDockX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleBottomDockX11Test, runTandleBottomDockX11Test);

#include "TandleBottomDockX11Test.moc"
