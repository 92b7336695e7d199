/*
 * Drives a dock window's drag end to end: begin shows the snap overlay, each move shifts the
 * window and picks a target edge from the pointer, and end stores the chosen edge, announces it
 * and starts the overlay's fade. Most tests call the drag object directly with screen points, one
 * goes through real mouse events on the grip, and the last checks the overlay view's geometry and
 * animation alone. Animations are jumped to their end rather than waited for, so results don't
 * depend on timing.
 */
#include "tandle/shell/DockDrag.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/shell/DockDragArea.h"
#include "tandle/shell/DockSnapOverlayController.h"
#include "tandle/shell/DockSnapOverlayView.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTest>
#include <QVariantAnimation>

using namespace tandle;

class DockDragTest : public QObject {
    Q_OBJECT

    // A dock window on the (offscreen) screen, the real overlay and settings in a temp folder;
    // every "sidePanelEdgeDidChange" is counted, with the edge stored at that moment.
    struct Fixture {
        // Member order matters here: the settings live in this folder, and the drag below holds on
        // to the overlay and the settings, so those are built before it and destroyed after it.
        test::TempDir dir;
        std::unique_ptr<UserDefaults> defaults = test::openSettings(dir);
        DockSnapOverlayController overlay;
        std::vector<QString> announced;
        // The callback reads the setting back at the moment of the announcement, so a drag that
        // announced before storing would record the old value or "(none)" instead of the new edge.
        DockDrag drag{overlay, *defaults, [this] {
                          announced.push_back(defaults->string(defaults::sidePanelEdge, "(none)"));
                      }};
        QWidget dock;
        // Declared before the connection whose callback increments it, so the counter exists for
        // as long as that callback can run.
        int overlayChanges = 0;
        Connection counting = overlay.activeEdge.changed.connect(
            [this](const std::optional<DockEdge>&) { ++overlayChanges; });

        Fixture() {
            dock.setGeometry(20, 100, 200, 300);
            dock.show();
        }
        // The snap bands are measured from the available geometry, while the overlay panel is
        // expected to cover the screen's full geometry.
        QRect screen() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
        // A point `inset` from the screen's left edge, half-way down.
        QPointF fromLeft(double inset) const {
            // Adding 0.0 turns the integer y into a double, since braces don't allow a narrowing
            // conversion from int.
            return {screen().left() + inset, screen().center().y() + 0.0};
        }
        // Setting the current time to the full duration ends the animation at once, so whatever
        // hangs on its finish, such as hiding the panel, has happened when this returns.
        void finishFade() { overlay.fade()->setCurrentTime(overlay.fade()->duration()); }
    };

private slots:
    void dockFollowsThePointerKeepingWhereItWasGrabbed() {
        Fixture f;
        const QPoint before = f.dock.frameGeometry().topLeft();
        // The grab point is 10 right of and 15 below the window's corner. That offset is kept, so
        // a pointer at (400, 250) puts the corner at (390, 235).
        QVERIFY(f.drag.begin(&f.dock, QPointF(before) + QPointF(10, 15)));
        f.drag.move(QPointF(400, 250));
        QCOMPARE(f.dock.frameGeometry().topLeft(), QPoint(390, 235));
        f.drag.end();
    }

    void overlayAppearsWithNoTargetLitAndFadesOutOnRelease() {
        Fixture f;
        QVERIFY(f.drag.begin(&f.dock, QPointF(30, 110)));
        QVERIFY(f.overlay.isVisible());
        QCOMPARE(f.overlay.panel()->geometry(), QGuiApplication::primaryScreen()->geometry());
        // The overlay lies over the whole screen during the drag, so it must let mouse events
        // through to what is beneath it.
        QVERIFY(f.overlay.panel()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Beginning a drag chooses no edge by itself; a target lights up only after a move.
        QCOMPARE(f.overlay.activeEdge.get(), std::nullopt);
        QCOMPARE(f.overlay.view()->activeEdge(), std::nullopt);
        f.drag.end();
        QVERIFY(f.overlay.isVisible()); // still fading
        f.finishFade();
        QVERIFY(!f.overlay.isVisible());
    }

    void releaseNearAnEdgeStoresItThenAnnounces_data() {
        QTest::addColumn<QPointF>("offset"); // from the screen's top-left corner, y down
        QTest::addColumn<QString>("stored");
        // Bands are 180 deep with the border excluded, so 179.9 is about as far from an edge as a
        // pointer can be and still choose it.
        QTest::newRow("left band") << QPointF(179.9, 300) << "left";
        QTest::newRow("right band") << QPointF(-179.9, 300) << "right";
        QTest::newRow("bottom band") << QPointF(400, -179.9) << "bottom";
        // This point is 100 from the left and 100 from the bottom, inside both bands, and the left
        // edge takes precedence.
        QTest::newRow("bottom left corner") << QPointF(100, -100) << "left";
    }
    void releaseNearAnEdgeStoresItThenAnnounces() {
        QFETCH(QPointF, offset);
        QFETCH(QString, stored);
        Fixture f;
        // The far edges below are computed as x plus width and y plus height because QRect's
        // right() and bottom() fall one short of them. An offset of -179.9 on a screen 800 wide
        // from zero gives x = 620.1.
        const QRect s = f.screen();
        // Negative offsets count from the right or bottom edge.
        const QPointF at(offset.x() < 0 ? s.x() + s.width() + offset.x() : s.x() + offset.x(),
                         offset.y() < 0 ? s.y() + s.height() + offset.y() : s.y() + offset.y());
        QVERIFY(f.drag.begin(&f.dock, QPointF(30, 110)));
        f.drag.move(at);
        // The target lit while dragging must be the same edge that the release then stores.
        QCOMPARE(rawValue(*f.overlay.view()->activeEdge()), stored);
        f.drag.end();
        QCOMPARE(f.announced, std::vector<QString>{stored});
    }

    void releaseInTheMiddleStoresNothingButStillAnnounces() {
        Fixture f;
        // A stored edge beforehand shows that a release outside the bands leaves the setting
        // alone: the announcement still comes and reads "right".
        f.defaults->set(defaults::sidePanelEdge, "right");
        QVERIFY(f.drag.begin(&f.dock, QPointF(30, 110)));
        // The pointer first enters the left band and then leaves it, so the earlier choice has to
        // be dropped and not remembered until the release.
        f.drag.move(f.fromLeft(100));
        f.drag.move(f.fromLeft(180)); // exactly on the band's border is outside it
        QCOMPARE(f.drag.chosenEdge(), std::nullopt);
        f.drag.end();
        QCOMPARE(f.announced, std::vector<QString>{"right"});
    }

    void movesWithinOneEdgeDoNotRedrawTheOverlay() {
        Fixture f;
        QVERIFY(f.drag.begin(&f.dock, QPointF(30, 110)));
        QCOMPARE(f.overlayChanges, 0);
        // Three moves inside the left band make one change, from none to left. The two moves at
        // 300 and 320 then make one more, from left to none, which gives the total of 2.
        f.drag.move(f.fromLeft(10));
        f.drag.move(f.fromLeft(50));
        f.drag.move(f.fromLeft(179.9));
        QCOMPARE(f.overlayChanges, 1);
        f.drag.move(f.fromLeft(300));
        f.drag.move(f.fromLeft(320));
        QCOMPARE(f.overlayChanges, 2);
        QCOMPARE(f.overlay.activeEdge.get(), std::nullopt);
        f.drag.end();
    }

    void withoutAWindowNothingStarts() {
        Fixture f;
        // A refused begin must leave the drag idle: the move and end that follow do nothing, no
        // overlay panel gets created and nothing is announced.
        QVERIFY(!f.drag.begin(nullptr, QPointF(10, 10)));
        f.drag.move(f.fromLeft(10));
        f.drag.end();
        QVERIFY(!f.overlay.panel());
        QVERIFY(f.announced.empty());
    }

    void secondDragReusesTheOverlayAndStartsWithNoEdge() {
        Fixture f;
        QVERIFY(f.drag.begin(&f.dock, QPointF(30, 110)));
        // Chooses the left edge in the first drag, so that the check for no active edge after the
        // second begin proves the choice isn't carried over.
        f.drag.move(f.fromLeft(10));
        f.drag.end();
        QWidget* panel = f.overlay.panel();
        QVERIFY(f.drag.begin(&f.dock, QPointF(30, 110))); // while the first still fades
        QCOMPARE(f.overlay.panel(), panel);
        QVERIFY(f.overlay.isVisible());
        QCOMPARE(f.overlay.view()->activeEdge(), std::nullopt);
        // If the first drag's fade-out were still the running animation, finishing it would hide
        // the panel under the second drag.
        f.finishFade();
        QVERIFY(f.overlay.isVisible()); // the fade-in, not the old fade-out, ran to its end
        QCOMPARE(f.overlay.panel()->windowOpacity(), 1.0);
        f.drag.end();
    }

    void gripDragsItsWindowWithTheMouse() {
        Fixture f;
        DockDragArea grip(f.drag, &f.dock);
        grip.setGeometry(0, 0, 200, 20);
        grip.show();
        // The window has to be on screen before mouse events are sent to its grip.
        QVERIFY(QTest::qWaitForWindowExposed(&f.dock));
        QCOMPARE(grip.cursor().shape(), Qt::OpenHandCursor);
        QTest::mousePress(&grip, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f.drag.isRunning());
        QTest::mouseMove(&grip, QPoint(150, 5));
        QTest::mouseRelease(&grip, Qt::LeftButton, {}, QPoint(150, 5));
        QVERIFY(!f.drag.isRunning());
        // One press, move and release makes exactly one announcement; which edge it holds depends
        // on the screen and isn't checked.
        QCOMPARE(f.announced.size(), std::size_t(1));
    }

    void activeTargetIsLargerAndTheSpringSettlesOnIt() {
        const QRectF bounds(0, 0, 1000, 800);
        const QRectF left = DockSnapOverlayView::targetRect(DockEdge::left, false, bounds);
        // A resting side target is 52 by 180, 12 in from its edge and centred along it: (800 -
        // 180) / 2 = 310. An active one grows to 64 by 220, which moves its top to (800 - 220) / 2
        // = 290.
        QCOMPARE(left, QRectF(12, 310, 52, 180));
        QCOMPARE(DockSnapOverlayView::targetRect(DockEdge::right, true, bounds),
                 QRectF(1000 - 12 - 64, 290, 64, 220));
        // The bottom target swaps the two sides, 180 wide by 52 high, centred at (1000 - 180) / 2
        // = 410. Here y runs down, so its top is 800 - 12 - 52 = 736.
        QCOMPARE(DockSnapOverlayView::targetRect(DockEdge::bottom, false, bounds),
                 QRectF(410, 800 - 12 - 52, 180, 52));
        const auto lightActive =
            DockSnapOverlayView::style(DockEdge::left, true, ColorScheme::light);
        // The active label contrasts with the scheme: white in light, black in dark.
        QCOMPARE(lightActive.label, QColor(Qt::white));
        QCOMPARE(DockSnapOverlayView::style(DockEdge::left, true, ColorScheme::dark).label,
                 QColor(Qt::black));

        DockSnapOverlayView view;
        view.resize(1000, 800);
        view.setActiveEdge(DockEdge::bottom);
        // At the end of the animation the amount must be exactly 1 for the active edge and 0 for
        // the others, whatever the curve did on the way. Clearing the edge runs the same animation
        // back to 0.
        view.animation()->setCurrentTime(view.animation()->duration());
        QCOMPARE(view.activeAmount(DockEdge::bottom), 1.0);
        QCOMPARE(view.activeAmount(DockEdge::left), 0.0);
        view.setActiveEdge(std::nullopt);
        view.animation()->setCurrentTime(view.animation()->duration());
        QCOMPARE(view.activeAmount(DockEdge::bottom), 0.0);
    }
};

TANDLE_QTEST_MAIN(DockDragTest);
#include "DockDragTest.moc"
