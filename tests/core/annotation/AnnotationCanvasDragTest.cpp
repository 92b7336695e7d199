/*
 * Plays presses, moves and releases on a canvas and checks the document, the selection and the
 * undo steps that result. A drag picks its mode from the active tool and from what lies under the
 * press: a handle, an element, a crop box or empty canvas. While it runs, drawn and moved elements
 * live in the canvas only, and the release hands them to the document as one step. The boolean
 * that goes with a move or release is the additive modifier. Adding an element selects it, which
 * several tests rely on and others undo first.
 */
#include "CanvasFixture.h"

using namespace annotation_test;
using T = AnnotationTool;
namespace d = tandle::canvas_drag;

namespace {

using CanvasDragTest = CanvasFixture;

TEST_F(CanvasDragTest, WithTheArrowToolAPressOnAnElementMovesIt) {
    auto rect = add(box(T::rectangle, 100, 100, 50, 50, true));
    // The added element is selected already, so the selection is emptied to show that the press
    // itself selects it.
    doc.clearSelection();
    const auto before = steps();
    // The offset is the last position less the press, (140 - 120, 130 - 120) = (20, 10). Summing
    // the offsets of both changes would give (25, 10) instead.
    drag({120, 120}, std::vector<Point>{{125, 120}, {140, 130}});
    ASSERT_EQ(doc.elements().size(), 1u);
    EXPECT_EQ(doc.elements()[0], rect.offsetBy(20, 10));
    EXPECT_EQ(doc.selectedElementIds(), std::set{rect.id});
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(CanvasDragTest, DrawingOnEmptyCanvasAddsTheShapeWithTheActiveSettings) {
    doc.activeStrokeWidth.set(6);
    doc.activeColorHex.set("#34C759");
    doc.activeTool.set(T::oval);
    canvas.press({10, 10});
    canvas.move({30, 40}, false);
    ASSERT_TRUE(canvas.currentDrawingElement());
    EXPECT_TRUE(doc.elements().empty()); // nothing reaches the document before the release
    canvas.move({60, 80}, false);
    canvas.release({60, 80}, false);
    ASSERT_EQ(doc.elements().size(), 1u);
    const auto& oval = doc.elements()[0];
    EXPECT_EQ(oval.tool, T::oval);
    EXPECT_EQ(oval.startPoint, (Point{10, 10}));
    EXPECT_EQ(oval.endPoint, (Point{60, 80}));
    EXPECT_EQ(oval.strokeWidth, 6);
    EXPECT_EQ(oval.colorHex, "#34C759");
    // The new shape gets a step number although it is not a badge; with no badge in the document
    // that number is 1.
    EXPECT_EQ(oval.stepNumber, 1);
    EXPECT_EQ(doc.selectedElementIds(), std::set{oval.id});
    EXPECT_EQ(canvas.currentDrawingElement(), std::nullopt);
    // Two moves and a release make one step, since only the finished shape is recorded.
    EXPECT_EQ(steps(), 1u);
}

TEST_F(CanvasDragTest, AShapeReleasedAtItsStartIsStillAdded) {
    doc.activeTool.set(T::pixelate);
    // Start and location are equal, so this is a change without any distance.
    canvas.handleDragChanged({{50, 50}, {50, 50}}, false);
    canvas.handleDragEnded();
    ASSERT_EQ(doc.elements().size(), 1u);
    // A shape whose two corners coincide still reports a bounding box of 10 by 10 at its start,
    // which keeps it from having an empty area.
    EXPECT_EQ(doc.elements()[0].boundingRect(), Rect::make(50, 50, 10, 10));
}

TEST_F(CanvasDragTest, AHollowRectangleIsGrabbedOnlyNearItsOutlineSelectedOrNot) {
    auto hollow = add(box(T::rectangle, 100, 100, 100, 100));
    doc.activeTool.set(T::select);
    canvas.press({150, 150}); // inside the selected hollow box: a marquee, not a move
    canvas.move({170, 170}, false);
    EXPECT_TRUE((std::holds_alternative<d::Marquee>(canvas.activeDragMode())));
    // The marquee from (150, 150) to (170, 170) touches no side of the hollow box. It selects the
    // box all the same, because a marquee tests bounds while a press tests the outline.
    canvas.release({170, 170}, false);
    EXPECT_EQ(doc.elements()[0], hollow);
    EXPECT_EQ(doc.selectedElementIds(), std::set{hollow.id}); // the marquee caught its bounds
    doc.clearSelection(); // near the outline of a selected box lies its edge handle
    // The press is 3 points below the top side at y = 100, which is close enough to count as the
    // outline. The move is (160 - 150, 113 - 103) = (10, 10).
    drag({150, 103}, Point{160, 113});
    EXPECT_EQ(doc.elements()[0], hollow.offsetBy(10, 10));
}

TEST_F(CanvasDragTest, AdditivePressOnAnUnselectedElementJoinsAndMovesTheGroup) {
    auto a = add(box(T::rectangle, 0, 0, 40, 40, true));
    auto b = add(box(T::oval, 100, 0, 40, 40, true));
    auto c = add(element(T::arrow, {0, 200}, {100, 200}));
    doc.setSelection({a.id, b.id});
    const auto before = steps();
    canvas.press({50, 200});
    // The modifier arrives with the change and not with the press, so this is where the arrow
    // joins the two elements selected before.
    canvas.move({50, 210}, true);
    EXPECT_EQ(doc.selectedElementIds(), (std::set{a.id, b.id, c.id}));
    canvas.move({60, 230}, true);
    EXPECT_EQ(canvas.liveMovedElements().size(), 3u);
    // The moved copies are measured from the press: (60 - 50, 230 - 200) = (10, 30), whatever the
    // change before it said.
    EXPECT_EQ(canvas.liveMovedElements().at(a.id), a.offsetBy(10, 30));
    EXPECT_EQ(doc.elements()[0], a); // the document waits for the drop
    canvas.release({60, 230}, true);
    EXPECT_EQ(doc.elements(),
              (std::vector{a.offsetBy(10, 30), b.offsetBy(10, 30), c.offsetBy(10, 30)}));
    // The copies must be gone after the drop, as the document now holds the moved elements itself.
    EXPECT_TRUE(canvas.liveMovedElements().empty());
    EXPECT_EQ(steps(), before + 1);
    doc.undo();
    // One undo takes back the move of all three, so the group is written in a single step.
    EXPECT_EQ(doc.elements(), (std::vector{a, b, c}));
}

TEST_F(CanvasDragTest, AdditivePressOnASelectedElementOnlyDeselectsIt) {
    auto a = add(box(T::rectangle, 0, 0, 40, 40, true));
    auto b = add(box(T::oval, 100, 0, 40, 40, true));
    doc.setSelection({a.id, b.id});
    const auto before = doc.elements();
    // Every change of this drag must leave it out and unmoved, not toggle it back in.
    drag({20, 20}, std::vector<Point>{{20, 25}, {30, 40}, {50, 60}, {80, 90}}, true);
    EXPECT_EQ(doc.selectedElementIds(), std::set{b.id});
    EXPECT_EQ(doc.elements(), before);
    // Both steps come from the two adds; deselecting and the dead drag that follows record
    // nothing.
    EXPECT_EQ(steps(), 2u);
}

TEST_F(CanvasDragTest, APlainPressOnASelectedElementMovesTheWholeSelection) {
    auto a = add(box(T::rectangle, 0, 0, 40, 40, true));
    auto b = add(element(T::pen, {0, 0}, {0, 0}, {{100, 100}, {150, 120}}));
    doc.setSelection({a.id, b.id});
    // The press lands on the rectangle alone, yet the stroke moves by the same (5, -5). A plain
    // press on a selected member must not reduce the selection to that member.
    drag({20, 20}, Point{25, 15});
    EXPECT_EQ(doc.elements(), (std::vector{a.offsetBy(5, -5), b.offsetBy(5, -5)}));
    EXPECT_EQ(doc.selectedElementIds(), (std::set{a.id, b.id}));
}

TEST_F(CanvasDragTest, TheSingleSelectedElementResizesByItsHandle) {
    auto rect = add(box(T::rectangle, 100, 100, 50, 50));
    // (150, 150) is the corner at the end point, so the end point follows the pointer and the
    // start point stays put.
    drag({150, 150}, Point{200, 180});
    ASSERT_EQ(doc.elements().size(), 1u);
    EXPECT_EQ(doc.elements()[0].startPoint, (Point{100, 100}));
    EXPECT_EQ(doc.elements()[0].endPoint, (Point{200, 180}));
    EXPECT_EQ(doc.elements()[0].id, rect.id);
    EXPECT_EQ(steps(), 2u);
    // Even the pen tool takes a handle of the selected element before it draws.
    doc.activeTool.set(T::pen);
    // This press is on the opposite corner, so now the start point moves. The element count shows
    // that no stroke was begun.
    drag({100, 100}, Point{90, 90});
    EXPECT_EQ(doc.elements().size(), 1u);
    EXPECT_EQ(doc.elements()[0].startPoint, (Point{90, 90}));
}

TEST_F(CanvasDragTest, APenStrokeTakesOnePointPerChange) {
    auto arrow = add(element(T::arrow, {0, 0}, {50, 50}));
    doc.activeTool.set(T::highlighter);
    canvas.press({200, 200});
    canvas.move({203, 200}, false);
    // The arrow was selected by being added; starting a stroke drops that selection.
    EXPECT_TRUE(doc.selectedElementIds().empty());
    ASSERT_TRUE(canvas.currentDrawingElement());
    // The first change yields two points, since the press position is put in front of it.
    EXPECT_EQ(canvas.currentDrawingElement()->points, (std::vector<Point>{{200, 200}, {203, 200}}));
    // A repeated position is kept, so the stroke ends with (200, 200), (203, 200) twice and (210,
    // 205). The release adds no fifth point.
    canvas.move({203, 200}, false);
    canvas.move({210, 205}, false);
    canvas.release({210, 205}, false);
    ASSERT_EQ(doc.elements().size(), 2u);
    const auto& stroke = doc.elements()[1];
    EXPECT_EQ(stroke.points.size(), 4u);
    // A stroke is described by its points alone, and its end point keeps the zero default.
    EXPECT_EQ(stroke.endPoint, (Point{0, 0}));
    EXPECT_EQ(doc.selectedElementIds(), std::set{stroke.id});
    EXPECT_NE(stroke.id, arrow.id);
}

TEST_F(CanvasDragTest, AMarqueeReplacesOrWithShiftExtendsTheSelection) {
    auto a = add(box(T::rectangle, 0, 0, 40, 40, true));
    auto b = add(box(T::rectangle, 200, 200, 40, 40, true));
    doc.activeTool.set(T::select);
    doc.selectElement(a.id);
    canvas.press({190, 190});
    // The sweep reaches only the second box. The first stays selected because an additive marquee
    // adds its catch to the selection that was there before it began.
    canvas.move({250, 250}, true);
    EXPECT_EQ(canvas.marqueeRect(), Rect::make(190, 190, 60, 60));
    EXPECT_EQ(doc.selectedElementIds(), (std::set{a.id, b.id}));
    canvas.release({250, 250}, true);
    // Runs what the release posted to the main queue, to show that the selection outlives it.
    executor.runMain();
    EXPECT_EQ(doc.selectedElementIds(), (std::set{a.id, b.id}));
    EXPECT_TRUE(canvas.preMarqueeSelection().empty());

    // Dragging up and to the left gives a rectangle with positive sides. It ends at y = 210 and
    // the box starts at 200, so partial overlap is enough to be caught.
    drag({300, 10}, Point{180, 210});
    EXPECT_EQ(doc.selectedElementIds(), std::set{b.id}); // (180, 10, 120, 200) catches b only
    // A plain marquee that catches nothing clears the selection.
    drag({300, 10}, Point{350, 60});
    EXPECT_TRUE(doc.selectedElementIds().empty());
    // The two steps are the adds; sweeping a marquee is not undoable.
    EXPECT_EQ(steps(), 2u);
}

TEST_F(CanvasDragTest, TheTextAndBadgeToolsSweepAMarqueeOverEmptyCanvas) {
    auto a = add(box(T::rectangle, 0, 0, 40, 40, true));
    doc.clearSelection();
    for (auto tool : {T::text, T::stepBadge}) {
        doc.activeTool.set(tool);
        // The drag starts on empty canvas and ends inside the box, so these tools select here and
        // place nothing.
        drag({100, 100}, Point{20, 20});
        EXPECT_EQ(doc.selectedElementIds(), std::set{a.id});
        doc.clearSelection();
    }
    EXPECT_EQ(doc.elements().size(), 1u);
}

TEST_F(CanvasDragTest, ANewCropBoxStopsAtTheCanvasEdges) {
    doc.activeTool.set(T::crop);
    // The box runs from the press to the last position, held to the canvas: x = -30 becomes 0 and
    // y = 500 becomes 300, which leaves 50 by 250.
    drag({50, 50}, std::vector<Point>{{40, 40}, {-30, 500}});
    EXPECT_EQ(doc.cropRect(), Rect::make(0, 50, 50, 250));
    EXPECT_EQ(steps(), 1u);
    // Pressing outside the box starts another one, and may leave it empty.
    drag({300, 20}, std::vector<Point>{{305, 20}, {300, 40}});
    EXPECT_EQ(doc.cropRect(), Rect::make(300, 20, 0, 20));
    // Only going from no box to a box records a step. The second drag replaces an existing box, so
    // the count stays at one.
    EXPECT_EQ(steps(), 1u);
}

TEST_F(CanvasDragTest, TheCropToolMovesInsideResizesOnEdgesAndCorners) {
    doc.activeTool.set(T::crop);
    doc.setCropRect(Rect::make(100, 100, 200, 100));
    // A press inside shifts the box by (50, 100) and keeps its size.
    drag({200, 150}, Point{250, 250});
    EXPECT_EQ(doc.cropRect(), Rect::make(150, 200, 200, 100));
    // The edge at x = 350 moves by 30, so the width grows from 200 to 230. The 10 points of
    // vertical movement are ignored on a side edge.
    drag({350, 250}, Point{380, 260}); // the trailing edge
    EXPECT_EQ(doc.cropRect(), Rect::make(150, 200, 230, 100));
    // The opposite corner (380, 300) stays fixed. The dragged corner goes to (0, 150) after
    // clamping, which gives a box of 380 by 150.
    drag({150, 200}, Point{-40, 150}); // the top-leading corner, clamped into the canvas
    EXPECT_EQ(doc.cropRect(), Rect::make(0, 150, 380, 150));
    EXPECT_EQ(steps(), 1u);
}

TEST_F(CanvasDragTest, AStrayPressWithoutReleaseEndsTheEarlierDrag) {
    doc.activeTool.set(T::rectangle);
    canvas.press({10, 10});
    canvas.move({50, 50}, false);
    // A second press without a release finishes the first drag as if it had been released: the
    // rectangle is stored, and no mode is active until the next move.
    canvas.press({100, 100});
    EXPECT_EQ(doc.elements().size(), 1u);
    EXPECT_TRUE((std::holds_alternative<d::None>(canvas.activeDragMode())));
}

TEST_F(CanvasDragTest, TheChangedSignalFiresForStateTheViewDraws) {
    int changes = 0;
    auto connection = canvas.changed.connect([&] { ++changes; });
    doc.activeTool.set(T::arrow);
    canvas.press({10, 10});
    canvas.move({40, 40}, false);
    // Press and first move together give one signal, not one each.
    EXPECT_EQ(changes, 1);
    canvas.release({40, 40}, false);
    EXPECT_EQ(changes, 2);
    executor.runMain(); // dragDidOccur goes out
    EXPECT_EQ(changes, 3);
}

} // namespace
