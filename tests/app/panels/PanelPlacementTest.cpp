/*
 * Checks the arithmetic that places panels on a screen: under a status item, centred, docked to an
 * edge, clamped into view, and the choice of screen by pointer or by overlap. Coordinates have y
 * running up, so a rectangle's origin is its bottom-left corner and a larger y is higher. Each
 * function takes its rectangles as arguments, so the expected values can be worked out by hand
 * from two made-up screens, one of which doesn't start at zero.
 */
#include "tandle/shell/PanelPlacement.h"
#include "support/PointMetaType.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
namespace pp = tandle::panel_placement;

// Lets rectangles be used as test data columns.
Q_DECLARE_METATYPE(tandle::Rect)

namespace {
// A 1440-point wide screen whose visible frame ends 25 points below the top of 900.
const Rect laptop = Rect::make(0, 0, 1440, 875);
// A second screen to the right of it, whose visible frame starts above a 70-point dock.
const Rect external = Rect::make(1440, 70, 1920, 1010);
} // namespace

class PanelPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void popoverHangsUnderTheStatusItemInsideTheScreen_data() {
        QTest::addColumn<Rect>("button");
        QTest::addColumn<Rect>("visible");
        QTest::addColumn<Point>("expected");
        // The origin is the panel's bottom corner, so its y is the button's bottom less the gap
        // and the panel's height: 875 - 4 - 420 = 451.
        QTest::newRow("left-aligned with the button, 4 below it")
            << Rect::make(900, 875, 24, 25) << laptop << Point{900, 875 - 420 - 4};
        // Left-aligned at 1400, the panel would end at 1750, past the screen's 1440, so x is
        // pulled back to 1440 - 8 - 350 = 1082.
        QTest::newRow("stays 8 inside the right edge")
            << Rect::make(1400, 875, 24, 25) << laptop << Point{1440 - 350 - 8, 451};
        QTest::newRow("stays 8 inside the left edge")
            << Rect::make(2, 875, 24, 25) << laptop << Point{8, 451};
        // The limit comes from the visible frame's own right edge, 1440 + 1920 = 3360, and not
        // from its width alone: 3360 - 8 - 350 = 3002.
        QTest::newRow("on a screen that does not start at zero")
            << Rect::make(3300, 1080, 24, 25) << external << Point{1440 + 1920 - 358, 656};
    }
    void popoverHangsUnderTheStatusItemInsideTheScreen() {
        QFETCH(Rect, button);
        QFETCH(Rect, visible);
        QFETCH(Point, expected);
        QCOMPARE(pp::underStatusItem(button, visible, Size{350, 420}), expected);
    }

    void spotlightSitsCentredALittleAboveTheMiddle() {
        // Free width is halved, (1440 - 840) / 2 = 300, while 0.62 of the free height goes below
        // the panel: 335 * 0.62 = 207.7. With y up, a share above one half lifts the panel over
        // the middle.
        const Point origin = pp::centred(laptop, Size{840, 540});
        QCOMPARE(origin.x, 300.0);
        QCOMPARE(origin.y, (875 - 540) * 0.62);
        // The frame's own origin is added after the split, 1440 across and 70 up.
        const Point onExternal = pp::centred(external, Size{840, 540});
        QCOMPARE(onExternal.x, 1440 + 540.0);
        QCOMPARE(onExternal.y, 70 + 470 * 0.62);
    }

    void sideDockTakesItsEdge_data() {
        QTest::addColumn<Rect>("visible");
        QTest::addColumn<QString>("edge");
        QTest::addColumn<double>("needed");
        QTest::addColumn<Rect>("expected");
        // A side dock is 340 wide and keeps 8 free all round: x = 1440 - 8 - 340 = 1092 and height
        // = 875 - 16 = 859. A needed height of 0 leaves these defaults as they are.
        QTest::newRow("right") << laptop << "right" << 0.0 << Rect::make(1092, 8, 340, 859);
        QTest::newRow("left") << laptop << "left" << 0.0 << Rect::make(8, 8, 340, 859);
        // The width is the smaller of 860 and the screen's width less 32. Here 968 is capped to
        // 860, centred at x = 70; in the next row 768 is used, at x = 16.
        QTest::newRow("bottom, 1000 wide: capped at 860")
            << Rect::make(0, 0, 1000, 700) << "bottom" << 0.0 << Rect::make(70, 8, 860, 230);
        QTest::newRow("bottom, 800 wide: 32 less than the screen")
            << Rect::make(0, 0, 800, 600) << "bottom" << 0.0 << Rect::make(16, 8, 768, 230);
        QTest::newRow("bottom of a screen off the origin")
            << external << "bottom" << 0.0 << Rect::make(1440 + 530, 78, 860, 230);
        // Any name but the exact "left" and "bottom" falls back to the right edge, so a bad stored
        // setting still gives a usable place.
        QTest::newRow("an unknown edge docks right")
            << laptop << "top" << 0.0 << Rect::make(1092, 8, 340, 859);
        QTest::newRow("an empty edge docks right")
            << laptop << "" << 0.0 << Rect::make(1092, 8, 340, 859);
        QTest::newRow("edge names are exact")
            << laptop << "Left" << 0.0 << Rect::make(1092, 8, 340, 859);
        // The needed height can raise the dock above 230 but not shrink it, so 200 gives 230 and
        // 256 gives 256, both with the foot at 8.
        QTest::newRow("bottom, content shorter than the dock: 230 all the same")
            << Rect::make(0, 0, 1000, 700) << "bottom" << 200.0 << Rect::make(70, 8, 860, 230);
        QTest::newRow("bottom, a tag row more: taller, from the same foot")
            << Rect::make(0, 0, 1000, 700) << "bottom" << 256.0 << Rect::make(70, 8, 860, 256);
        QTest::newRow("bottom above a 70-point panel: taller, from the same foot")
            << external << "bottom" << 256.0 << Rect::make(1440 + 530, 78, 860, 256);
        // The usual foot would be 30 + 8 = 38, but 256 is more than the 250 available, so the 8
        // gap is given up and the foot rests on the frame's bottom at 30.
        QTest::newRow("bottom of a low screen: taller than it fits, kept inside")
            << Rect::make(0, 30, 1000, 250) << "bottom" << 256.0 << Rect::make(70, 30, 860, 256);
        // The 900 needed exceeds both the default 859 and the screen's 875, so the foot drops from
        // 8 to 0 and the dock keeps its full height.
        QTest::newRow("left, content taller than the screen: the foot wins")
            << laptop << "left" << 900.0 << Rect::make(8, 0, 340, 900);
    }
    void sideDockTakesItsEdge() {
        QFETCH(Rect, visible);
        QFETCH(QString, edge);
        QFETCH(double, needed);
        QFETCH(Rect, expected);
        // The string view passed below doesn't own its bytes, so the converted name is held in a
        // local that outlives the call.
        const QByteArray raw = edge.toUtf8();
        QCOMPARE(pp::docked(visible, std::string_view(raw.constData(), raw.size()), needed),
                 expected);
    }

    void clampingKeepsThePanelOnScreen_data() {
        QTest::addColumn<Rect>("frame");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<Point>("expected");
        QTest::newRow("inside: not moved") << Rect::make(100, 100, 350, 420) << false << Point{};
        // Clamping keeps no margin: 1090 + 350 = 1440 and 455 + 420 = 875 meet the edges exactly
        // and count as inside.
        QTest::newRow("touching the edges: not moved")
            << Rect::make(1090, 455, 350, 420) << false << Point{};
        QTest::newRow("past the right and top")
            << Rect::make(1300, 700, 350, 420) << true << Point{1090, 455};
        QTest::newRow("past the left and bottom")
            << Rect::make(-40, -10, 350, 420) << true << Point{0, 0};
        // Fitting the top would need y = 875 - 1000 = -125, below the screen, so the bottom limit
        // is applied last and gives 0. The x of 100 already fits and stays.
        QTest::newRow("taller than the screen: the bottom wins")
            << Rect::make(100, 50, 350, 1000) << true << Point{100, 0};
    }
    void clampingKeepsThePanelOnScreen() {
        QFETCH(Rect, frame);
        QFETCH(bool, moves);
        QFETCH(Point, expected);
        // An empty result means the frame already fits, so the expected point is compared only in
        // rows that move.
        const auto origin = pp::clamped(frame, laptop);
        QCOMPARE(origin.has_value(), moves);
        if (moves)
            QCOMPARE(*origin, expected);
    }

    void pointerScreenCountsTheTopRowAndNotTheBottomEdge_data() {
        QTest::addColumn<Point>("pointer");
        QTest::addColumn<int>("screen");
        QTest::newRow("middle of the first") << Point{700, 450} << 0;
        // Vertically a screen takes in its top edge and leaves out its bottom one, so y = 900 is
        // on the first screen while y = 0 is on neither.
        QTest::newRow("top row of the first") << Point{10, 900} << 0;
        // Horizontally it is the other way round: x = 1440 ends the first screen and begins the
        // second, and belongs to the second alone.
        QTest::newRow("left edge of the second") << Point{1440, 500} << 1;
        QTest::newRow("bottom edge of the second belongs below it") << Point{1500, 0} << -1;
        QTest::newRow("outside every screen") << Point{-5, 100} << -1;
    }
    void pointerScreenCountsTheTopRowAndNotTheBottomEdge() {
        QFETCH(Point, pointer);
        QFETCH(int, screen);
        const std::vector<Rect> frames{Rect::make(0, 0, 1440, 900),
                                       Rect::make(1440, 0, 1920, 1080)};
        const auto found = pp::screenContaining(frames, pointer);
        // An index of -1 stands for no screen in the data rows.
        QCOMPARE(found ? int(*found) : -1, screen);
    }

    void panelScreenIsTheOneHoldingMostOfIt() {
        const std::vector<Rect> frames{Rect::make(0, 0, 1440, 900),
                                       Rect::make(1440, 0, 1920, 1080)};
        // From 1300 to 1650 the panel has 140 on the first screen and 210 on the second, so the
        // second wins. Starting at 1200 the split is 240 to 110, and the first wins.
        QCOMPARE(pp::screenMostOverlapping(frames, Rect::make(1300, 100, 350, 420)),
                 std::optional<std::size_t>(1));
        QCOMPARE(pp::screenMostOverlapping(frames, Rect::make(1200, 100, 350, 420)),
                 std::optional<std::size_t>(0));
        // A panel that touches no screen gives an empty result rather than the first or nearest
        // screen, so callers have to handle that case.
        QCOMPARE(pp::screenMostOverlapping(frames, Rect::make(-900, 100, 350, 420)),
                 std::optional<std::size_t>());
    }
};

// The functions under test work on plain values, so no window or real screen is needed to run
// them.
TANDLE_QTEST_GUILESS_MAIN(PanelPlacementTest);
#include "PanelPlacementTest.moc"
