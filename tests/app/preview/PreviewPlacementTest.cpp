/*
 * Checks the arithmetic that decides where the preview window goes: beside an anchor rectangle,
 * centred when there is none, and on which of several screens. Coordinates grow upwards, so a
 * rectangle's y is its bottom edge, and level tops mean subtracting the window's height from the
 * anchor's top. The first tests call the beside and centring steps directly with one visible
 * frame; the later ones run the whole choice through origin() and the screen pick through
 * screenOf(). Each data function fills the table whose columns its test fetches by name, and the
 * tests share nothing but constant rectangles.
 */
#include "tandle/preview/PreviewPlacement.h"
#include "support/PointMetaType.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;
namespace pp = tandle::preview_placement;

// Values in QTest data tables travel through Qt's meta-type system, so the types used as columns
// are registered. The macro specialises a Qt template and has to stand outside any namespace,
// hence the fully qualified names.
Q_DECLARE_METATYPE(tandle::Rect)
Q_DECLARE_METATYPE(tandle::Size)
Q_DECLARE_METATYPE(std::optional<tandle::Rect>)
Q_DECLARE_METATYPE(std::optional<tandle::Point>)
Q_DECLARE_METATYPE(std::vector<tandle::ScreenFrames>)
Q_DECLARE_METATYPE(std::optional<tandle::ScreenFrames>)

namespace {
// A 1440-point wide screen whose visible frame ends 25 points below the top of 900.
const Rect laptop = Rect::make(0, 0, 1440, 875);
// A second screen to the right of it, whose visible frame starts above a 70-point dock.
const Rect external = Rect::make(1440, 70, 1920, 1010);
// A small screen: 800 × 500 visible.
const Rect small = Rect::make(0, 0, 800, 500);
const Size preview{560, 420};
} // namespace

class PreviewPlacementTest : public QObject {
    Q_OBJECT

private slots:
    // The right side is tried first: x is the anchor's right edge plus 10, y its top less the
    // window's height. If the window would then cross the frame's right edge, x becomes the
    // anchor's left edge less 10 less the window's width. The result is last held 8 points inside
    // the frame.
    void besideTheAnchor_data() {
        QTest::addColumn<Rect>("anchor");
        QTest::addColumn<Rect>("visible");
        QTest::addColumn<Size>("window");
        QTest::addColumn<Point>("expected");
        QTest::newRow("right of the anchor, 10 away, top edges level")
            << Rect::make(100, 400, 350, 420) << laptop << preview << Point{460, 400};
        QTest::newRow("the popover under a status item near the right: left of it")
            << Rect::make(900, 451, 350, 420) << laptop << preview << Point{330, 447};
        // 870 + 10 + 560 is exactly 1440, which still counts as fitting. The side is settled
        // before the margin applies, so x then moves to 1440 - 8 - 560 = 872.
        QTest::newRow("ending exactly at the right edge: stays right, pulled 8 in")
            << Rect::make(520, 400, 350, 420) << laptop << preview << Point{872, 400};
        // 871 + 10 + 560 = 1441 no longer fits, so x is 700 - 10 - 560 = 130.
        QTest::newRow("one point past the right edge: goes left")
            << Rect::make(700, 400, 171, 420) << laptop << preview << Point{130, 400};
        QTest::newRow("left of an anchor at the left edge: clamped 8 from the left")
            << Rect::make(20, 300, 1300, 420) << laptop << preview << Point{8, 300};
        QTest::newRow("an anchor whose top touches the frame's top: 8 below it")
            << Rect::make(100, 455, 350, 420) << laptop << preview << Point{460, 447};
        QTest::newRow("an anchor low on the screen: 8 above the bottom")
            << Rect::make(100, 0, 350, 100) << laptop << preview << Point{460, 8};
        // The two vertical margins cannot both hold: 8 from the bottom against 500 - 8 - 600 =
        // -108 from the top. The bottom one wins, and in the next row the left one wins over the
        // right in the same way.
        QTest::newRow("taller than the small screen less 16: 8 above its bottom")
            << Rect::make(10, 50, 100, 400) << small << Size{560, 600} << Point{120, 8};
        QTest::newRow("wider than the small screen: 8 from its left")
            << Rect::make(10, 50, 100, 400) << small << Size{900, 300} << Point{8, 150};
        QTest::newRow("on a screen that does not start at zero")
            << Rect::make(1500, 600, 350, 420) << external << preview << Point{1860, 600};
        QTest::newRow("near the right of the second screen")
            << Rect::make(2900, 600, 350, 420) << external << preview << Point{2330, 600};
    }
    void besideTheAnchor() {
        QFETCH(Rect, anchor);
        QFETCH(Rect, visible);
        QFETCH(Size, window);
        QFETCH(Point, expected);
        QCOMPARE(pp::besideAnchor(anchor, visible, window), expected);
    }

    void withoutAnAnchorItIsCentredInTheVisibleFrame() {
        // Centring adds no margin and rounds nothing: (875 - 420) / 2 stays 227.5.
        QCOMPARE(pp::centred(laptop, preview), (Point{440, 227.5}));
        QCOMPARE(pp::centred(external, preview), (Point{1440 + 680, 70 + 295}));
        // A window larger than the screen is centred all the same, running past both sides.
        QCOMPARE(pp::centred(small, Size{1000, 700}), (Point{-100, -100}));
    }

    // The whole placement, from the anchor as measured and the screens as the window system
    // gives them: every preview lands inside the visible frame of the screen it is on.
    void everyPreviewLandsInsideTheVisibleFrameOfItsScreen_data() {
        QTest::addColumn<std::optional<Rect>>("anchor");
        QTest::addColumn<std::vector<ScreenFrames>>("screens");
        QTest::addColumn<std::optional<ScreenFrames>>("mainScreen");
        QTest::addColumn<std::optional<Point>>("expected");
        // 1600 × 1000 with a tray at the top that reserves no room (its visible frame is the
        // whole screen), and the same with 24 points reserved for the tray.
        const ScreenFrames traySharing{Rect::make(0, 0, 1600, 1000), Rect::make(0, 0, 1600, 1000)};
        const ScreenFrames trayReserving{Rect::make(0, 0, 1600, 1000), Rect::make(0, 0, 1600, 976)};
        const ScreenFrames second{Rect::make(1600, 0, 1920, 1080), Rect::make(1600, 0, 1920, 1050)};
        // The popover a tray click shows under the icon: (1242, 27) from the top, 350 × 420.
        const Rect trayPopover = Rect::make(1242, 1000 - 27 - 420, 350, 420);
        QTest::newRow("the tray's popover near the right edge: left of it, top edges level")
            << std::optional(trayPopover) << std::vector{traySharing} << std::optional(traySharing)
            << std::optional(Point{672, 553});
        // The anchor's top at 973 asks for y = 553, but the frame ends at 976, so y is capped at
        // 976 - 8 - 420 = 548.
        QTest::newRow("the same under a tray that reserves its band: 8 below the band")
            << std::optional(trayPopover) << std::vector{trayReserving}
            << std::optional(trayReserving) << std::optional(Point{672, 548});
        QTest::newRow("an anchor on the second screen: beside it in that screen's frame")
            << std::optional(Rect::make(3100, 600, 350, 420)) << std::vector{traySharing, second}
            << std::optional(traySharing) << std::optional(Point{2530, 600});
        // Of the anchor's 350 points of width, 100 lie on the first screen and 250 on the second,
        // so the second wins although the first is the main screen.
        QTest::newRow("an anchor across both screens: the one holding most of it")
            << std::optional(Rect::make(1500, 500, 350, 420)) << std::vector{traySharing, second}
            << std::optional(traySharing) << std::optional(Point{1860, 500});
        QTest::newRow("no anchor: centred on the main screen")
            << std::optional<Rect>() << std::vector{traySharing, second}
            << std::optional(traySharing) << std::optional(Point{520, 290});
        QTest::newRow("an anchor on no screen: centred on the main screen")
            << std::optional(Rect::make(-900, 100, 350, 420)) << std::vector{trayReserving}
            << std::optional(trayReserving) << std::optional(Point{520, 278});
        // With no screen there is no frame to centre in, so the result is empty and not a point
        // such as zero.
        QTest::newRow("no anchor and no main screen: the window stays")
            << std::optional<Rect>() << std::vector<ScreenFrames>{} << std::optional<ScreenFrames>()
            << std::optional<Point>();
    }
    void everyPreviewLandsInsideTheVisibleFrameOfItsScreen() {
        QFETCH(std::optional<Rect>, anchor);
        QFETCH(std::vector<ScreenFrames>, screens);
        QFETCH(std::optional<ScreenFrames>, mainScreen);
        QFETCH(std::optional<Point>, expected);
        const std::optional<Point> origin = pp::origin(anchor, screens, mainScreen, preview);
        QCOMPARE(origin, expected);
        if (!origin)
            return;
        // Containment is checked apart from the expected point, so a wrong number typed into the
        // table cannot pass unless it also keeps the window on a screen.
        const Rect placed{*origin, preview};
        bool inside = false;
        for (const ScreenFrames& screen : screens) {
            const Rect& v = screen.visibleFrame;
            inside = inside || (placed.minX() >= v.minX() && placed.maxX() <= v.maxX() &&
                                placed.minY() >= v.minY() && placed.maxY() <= v.maxY());
        }
        QVERIFY(inside);
    }

    void theAnchorsScreenHoldsMostOfIt_data() {
        QTest::addColumn<Rect>("anchor");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside the first") << Rect::make(100, 100, 300, 300) << 0;
        QTest::newRow("inside the second") << Rect::make(2000, 500, 300, 300) << 1;
        QTest::newRow("across both, more on the second") << Rect::make(1340, 400, 300, 300) << 1;
        QTest::newRow("on no screen") << Rect::make(-900, 100, 300, 300) << -1;
        // The anchor spans -300 to 0: it shares an edge with the first frame but no area, and that
        // does not count as being on it.
        QTest::newRow("touching an edge only") << Rect::make(-300, 100, 300, 300) << -1;
    }
    void theAnchorsScreenHoldsMostOfIt() {
        QFETCH(Rect, anchor);
        QFETCH(int, expected);
        const std::vector<Rect> frames{Rect::make(0, 0, 1440, 900),
                                       Rect::make(1440, 0, 1920, 1080)};
        const auto index = pp::screenOf(frames, anchor);
        // An empty result becomes -1, which no index can be, so one int column holds both
        // outcomes.
        QCOMPARE(index ? int(*index) : -1, expected);
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the moc output is included below, after the
// class it refers to.
TANDLE_QTEST_GUILESS_MAIN(PreviewPlacementTest);
#include "PreviewPlacementTest.moc"
