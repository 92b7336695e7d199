/*
 * Tests how the annotation canvas turns pointer input into clicks, drags, text editing and cursor
 * shapes. Input enters through press, move and release, through the fixture's click, or straight
 * through the tap and drag handlers, and the results are read from the document: its elements,
 * selection and undo steps. An element added through the fixture becomes the selection, so tests
 * that need another state set or clear it afterwards. Ending a drag leaves a flag behind until the
 * main queue runs, which is why some tests turn the executor between gestures.
 */
#include "CanvasFixture.h"

using namespace annotation_test;
using T = AnnotationTool;
using Shape = CanvasPointerShape;

namespace {

using CanvasTapTest = CanvasFixture;

TEST_F(CanvasTapTest, APressMovedLessThanThreePointsIsAClick) {
    doc.activeTool.set(T::stepBadge);
    // Moves 2 points, below the limit of 3, so this is still a click. The badge lands at the
    // release point, x = 12, not where the press began.
    canvas.press({10, 10});
    canvas.move({12, 10}, false);
    canvas.release({12, 10}, false);
    ASSERT_EQ(doc.elements().size(), 1u);
    EXPECT_EQ(doc.elements()[0].startPoint, (Point{12, 10}));

    canvas.press({100, 100});
    // Exactly 3 points already counts as a drag: the limit belongs to the drag side.
    canvas.move({103, 100}, false);
    EXPECT_TRUE(canvas.isDragging());
    canvas.release({103, 100}, false);
    EXPECT_EQ(doc.elements().size(), 1u); // a drag, not a badge
    EXPECT_TRUE(canvas.dragDidOccur());
    // The flag outlives the release so that a click reported late can still be recognised; the
    // next turn of the main queue clears it.
    executor.runMain();
    EXPECT_FALSE(canvas.dragDidOccur());
}

TEST_F(CanvasTapTest, AClickReportedAfterADragIsIgnored) {
    doc.activeTool.set(T::stepBadge);
    // Calls the handlers directly to fix the order in which the drag's end and the click's report
    // arrive.
    canvas.handleDragChanged({{10, 10}, {50, 50}}, false);
    canvas.handleDragEnded();
    canvas.handleTap({50, 50}, false);
    EXPECT_TRUE(doc.elements().empty());
    // The ignored tap has used up the flag, before the main queue had a chance to clear it.
    EXPECT_FALSE(canvas.dragDidOccur());
    executor.runMain();
    canvas.handleTap({50, 50}, false);
    EXPECT_EQ(doc.elements().size(), 1u);
}

TEST_F(CanvasTapTest, StepBadgesCountOnWithFixedStrokeWidth) {
    doc.activeTool.set(T::stepBadge);
    // Badges must ignore this width: they are stored with 4, while the active colour does apply.
    doc.activeStrokeWidth.set(6);
    click({10, 10});
    doc.activeColorHex.set("#007AFF");
    click({60, 10});
    click({60, 10}); // on top of another badge still places one
    ASSERT_EQ(doc.elements().size(), 3u);
    const auto& third = doc.elements()[2];
    EXPECT_EQ(third.stepNumber, 3);
    EXPECT_EQ(third.strokeWidth, 4);
    EXPECT_EQ(third.colorHex, "#007AFF");
    EXPECT_EQ(third.tool, T::stepBadge);
    EXPECT_EQ(doc.selectedElementIds(), std::set{third.id});
}

TEST_F(CanvasTapTest, TheTextToolReopensACalloutWithoutChangingTheSelection) {
    auto note = add(element(T::text, {100, 100}, {100, 100}, {}, 4, "日本語"));
    // Added last, so the arrow is selected; opening the note for typing must leave it so.
    auto arrow = add(element(T::arrow, {0, 200}, {50, 250}));
    doc.activeTool.set(T::text);
    click({110, 110});
    EXPECT_EQ(canvas.textInputId(), note.id);
    EXPECT_EQ(canvas.textInputValue(), "日本語");
    EXPECT_TRUE(doc.isEditingText());
    EXPECT_EQ(doc.selectedElementIds(), std::set{arrow.id});
    EXPECT_EQ(doc.elements().size(), 2u);
}

TEST_F(CanvasTapTest, ClickingElsewhereWhileTypingCommitsAndStartsAnotherCallout) {
    doc.activeTool.set(T::text);
    // Callouts ignore this width too and are stored with 4.
    doc.activeStrokeWidth.set(2);
    click({20, 20});
    ASSERT_EQ(doc.elements().size(), 1u);
    const auto first = doc.elements()[0];
    EXPECT_EQ(canvas.textInputId(), first.id);
    EXPECT_EQ(first.strokeWidth, 4);
    EXPECT_EQ(doc.selectedElementIds(), std::set{first.id});
    canvas.setTextInputValue("  שלום עולם \n");
    // A single click does two things in order: it commits the first callout, with its outer white
    // space trimmed, and then opens a new, empty one.
    click({200, 200});
    ASSERT_EQ(doc.elements().size(), 2u);
    EXPECT_EQ(doc.elements()[0].text, "שלום עולם");
    EXPECT_EQ(canvas.textInputId(), doc.elements()[1].id);
    EXPECT_EQ(canvas.textInputValue(), "");
    EXPECT_TRUE(doc.isEditingText());
}

TEST_F(CanvasTapTest, ReturnWithOnlySpacesRemovesANewCalloutInOneStep) {
    doc.activeTool.set(T::text);
    click({20, 20});
    const auto afterAdd = steps();
    // U+3000 is the ideographic space; trimming has to treat it like a space or tab for the text
    // to count as empty.
    canvas.setTextInputValue(" \t\u3000");
    canvas.commitText(*canvas.textInputId());
    EXPECT_TRUE(doc.elements().empty());
    // Emptying and removing make one undo step together, so a single undo brings the callout back.
    EXPECT_EQ(steps(), afterAdd + 1);
    EXPECT_FALSE(doc.isEditingText());
    EXPECT_EQ(canvas.textInputId(), std::nullopt);
    doc.undo();
    EXPECT_EQ(doc.elements().size(), 1u);
}

TEST_F(CanvasTapTest, EmptyingAReopenedCalloutLeavesTheSelectedElementsAlone) {
    auto note = add(element(T::text, {100, 100}, {100, 100}, {}, 4, "old"));
    auto arrow = add(element(T::arrow, {0, 200}, {50, 250}));
    auto oval = add(box(T::oval, 300, 0, 50, 50));
    // The note being edited is not part of the selection, so its removal has to go by id; deleting
    // the selection would take the arrow and the oval instead.
    doc.setSelection({arrow.id, oval.id});
    doc.activeTool.set(T::text);
    click({110, 110});
    canvas.setTextInputValue("");
    canvas.commitText(note.id);
    EXPECT_EQ(doc.elements(), (std::vector{arrow, oval}));
    EXPECT_EQ(doc.selectedElementIds(), (std::set{arrow.id, oval.id}));
}

TEST_F(CanvasTapTest, CommittingAVanishedCalloutOnlyEndsTyping) {
    doc.activeTool.set(T::text);
    click({20, 20});
    const auto id = *canvas.textInputId();
    doc.undo(); // the toolbar's undo removed it while typing
    canvas.setTextInputValue("late");
    // Taken after the undo, so comparing whole stacks shows that the late commit records nothing.
    const auto before = doc.undoStack();
    canvas.commitText(id);
    EXPECT_TRUE(doc.elements().empty());
    EXPECT_EQ(doc.undoStack(), before);
    EXPECT_FALSE(doc.isEditingText());
}

TEST_F(CanvasTapTest, TheSelectToolOpensACalloutOnlyWhenItIsTheOnlySelection) {
    auto note = add(element(T::text, {100, 100}, {100, 100}, {}, 4, "note"));
    auto arrow = add(element(T::arrow, {0, 200}, {50, 250}));
    doc.activeTool.set(T::select);
    doc.setSelection({note.id, arrow.id});
    // With two elements selected this click narrows the selection to the note and does not open
    // it.
    click({110, 110});
    EXPECT_EQ(doc.selectedElementIds(), std::set{note.id});
    EXPECT_EQ(canvas.textInputId(), std::nullopt);
    click({110, 110}, true); // additive: toggles rather than opens
    EXPECT_TRUE(doc.selectedElementIds().empty());
    // Toggles the note back on, which makes it the only selection, so the plain click that follows
    // opens it.
    click({110, 110}, true);
    click({110, 110});
    EXPECT_EQ(canvas.textInputId(), note.id);
}

TEST_F(CanvasTapTest, AClickInsideAnUnselectedHollowShapeReachesWhatLiesBelow) {
    auto below = add(box(T::rectangle, 40, 40, 20, 20, true));
    // Added later, so it lies above the small box, and its outline encloses it.
    auto hollow = add(box(T::rectangle, 0, 0, 100, 100));
    doc.activeTool.set(T::select);
    doc.clearSelection();
    click({50, 50});
    EXPECT_EQ(doc.selectedElementIds(), std::set{below.id});
    click({80, 80}); // nothing under it but the hollow middle
    EXPECT_TRUE(doc.selectedElementIds().empty());
    // Two points in from the left edge at x = 0 is close enough to hit the outline. This selects
    // the shape, so the click at (80, 80) that found nothing before now hits it.
    click({2, 50}); // near the outline
    EXPECT_EQ(doc.selectedElementIds(), std::set{hollow.id});
    click({80, 80}); // selected: its inside counts now
    EXPECT_EQ(doc.selectedElementIds(), std::set{hollow.id});
}

TEST_F(CanvasTapTest, AClickOnNothingClearsUnlessAdditive) {
    auto arrow = add(element(T::arrow, {0, 0}, {50, 50}));
    doc.activeTool.set(T::rectangle);
    click({300, 250}, true);
    EXPECT_EQ(doc.selectedElementIds(), std::set{arrow.id});
    click({300, 250});
    EXPECT_TRUE(doc.selectedElementIds().empty());
    // The one step is the adding of the arrow: selection changes are not undoable, and a click
    // with the rectangle tool draws nothing.
    EXPECT_EQ(steps(), 1u);
}

// One hover situation and the shape it must show. The name also becomes the test's name, so it has
// to be unique and made of letters and digits. An empty point means the pointer has left the
// canvas.
struct CursorCase {
    const char* name;
    AnnotationTool tool;
    bool cropBox;
    bool selectRect;
    std::optional<Point> at;
    Shape expected;
};

class CanvasCursor : public CanvasFixture, public testing::WithParamInterface<CursorCase> {};

TEST_P(CanvasCursor, ShowsTheShapeForThePoint) {
    const auto& c = GetParam();
    auto rect = add(box(T::rectangle, 100, 100, 100, 50));
    add(element(T::arrow, {300, 20}, {380, 20}));
    // Adding selected the arrow; without this the cases for unselected elements would start with a
    // selection.
    doc.clearSelection();
    if (c.selectRect)
        doc.selectElement(rect.id);
    if (c.cropBox)
        doc.setCropRect(Rect::make(20, 200, 100, 80));
    doc.activeTool.set(c.tool);
    EXPECT_EQ(canvas.updateCursor(c.at), c.expected) << c.name;
    // updateCursor both returns the shape and keeps it, so the two must agree.
    EXPECT_EQ(canvas.pointerShape(), c.expected);
}

// The points follow from the shapes set up in the test. The rectangle spans x 100 to 200 and y 100
// to 150, so x = 206 is 6 points outside its trailing edge and still resizes, and y = 103 is 3
// points inside its outline. The crop box spans x 20 to 120 and y 200 to 280, so y = 196 is 4
// points above its top edge. Corners show the crosshair.
INSTANTIATE_TEST_SUITE_P(
    Hover, CanvasCursor,
    testing::Values(
        CursorCase{"HoverEnded", T::arrow, false, false, std::nullopt, Shape::arrow},
        CursorCase{"CropWithoutBox", T::crop, false, false, Point{150, 100}, Shape::crosshair},
        CursorCase{"CropTopEdge", T::crop, true, false, Point{70, 196}, Shape::resizeUpDown},
        CursorCase{"CropCorner", T::crop, true, false, Point{22, 202}, Shape::crosshair},
        CursorCase{"CropInside", T::crop, true, false, Point{70, 240}, Shape::openHand},
        CursorCase{"CropOutside", T::crop, true, false, Point{300, 290}, Shape::crosshair},
        CursorCase{"SelectedTrailingEdge", T::select, false, true, Point{206, 125},
                   Shape::resizeLeftRight},
        CursorCase{"SelectedCorner", T::select, false, true, Point{101, 101}, Shape::crosshair},
        CursorCase{"SelectedInside", T::select, false, true, Point{150, 125}, Shape::openHand},
        CursorCase{"UnselectedHollowInside", T::select, false, false, Point{150, 125},
                   Shape::arrow},
        CursorCase{"UnselectedOutline", T::select, false, false, Point{150, 103}, Shape::openHand},
        CursorCase{"PenOverAnElement", T::pen, false, false, Point{340, 20}, Shape::crosshair},
        CursorCase{"ArrowToolOverAnElement", T::arrow, false, false, Point{340, 20},
                   Shape::openHand},
        CursorCase{"ArrowToolOnNothing", T::arrow, false, false, Point{20, 280}, Shape::crosshair},
        CursorCase{"SelectToolOnNothing", T::select, false, false, Point{20, 280}, Shape::arrow}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasCursor, FollowsTheDragInProgress) {
    // Filled, so a press in its middle grabs it although it is not selected.
    auto rect = add(box(T::rectangle, 100, 100, 100, 50, true));
    doc.activeTool.set(T::select);
    doc.clearSelection();
    canvas.press({150, 125});
    canvas.move({160, 125}, false);
    EXPECT_EQ(canvas.pointerShape(), Shape::closedHand);
    // (10, 10) is empty canvas, yet the running drag decides the shape; after the release the same
    // point gives the arrow.
    EXPECT_EQ(canvas.updateCursor(Point{10, 10}), Shape::closedHand);
    canvas.release({160, 125}, false);
    EXPECT_EQ(canvas.updateCursor(Point{10, 10}), Shape::arrow);
    // Resizing by the bottom edge shows the up-down shape while it runs.
    doc.selectElement(rect.id);
    // The first drag moved the rectangle 10 points to the right, to x 110 to 210, with its bottom
    // still at y = 150. This press is 2 points below that edge and starts a resize.
    canvas.press({150, 152});
    canvas.move({150, 170}, false);
    EXPECT_EQ(canvas.updateCursor(Point{0, 0}), Shape::resizeUpDown);
    canvas.release({150, 170}, false);
}

} // namespace
