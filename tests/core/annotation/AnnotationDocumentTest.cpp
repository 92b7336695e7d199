/*
 * Exercises the annotation document: its elements, selection, crop state and the undo and redo
 * stacks that tie them together. A recorded change stores a snapshot of elements, selection, crop
 * box and crop version, and it empties redo. Undo and redo swap such snapshots with the current
 * state, while the tool settings stay outside. Most tests count the undo stack before and after a
 * call, because what does or does not record a step is the main contract here. Time comes from a
 * fake clock and a manual executor, so nudge runs and indicator flashes are exact.
 */
#include "AnnotationTestSupport.h"

#include "core/annotation/AnnotationDocument.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <memory>

using namespace annotation_test;
using T = AnnotationTool;

namespace {

class AnnotationDocumentTest : public testing::Test {
protected:
    // The order of these members matters: they are constructed from top to bottom, and the
    // executor needs the clock while the document needs both.
    FakeClock clock;
    ManualExecutor executor{&clock};
    AnnotationDocument doc{clock, executor};

    // Returns the element as it was passed in, id included, so that tests can compare it with what
    // the document holds later.
    AnnotationElement add(AnnotationElement e) {
        doc.addElement(e);
        return e;
    }
    AnnotationElement addArrow(double x = 0) {
        return add(element(T::arrow, {x, 0}, {x + 50, 50}));
    }
    AnnotationElement addBadge(double x) { return add(element(T::stepBadge, {x, 0}, {x, 0})); }
    // Lists the numbers in element order, which is the order that renumbering follows.
    std::vector<std::int64_t> badgeNumbers() const {
        std::vector<std::int64_t> numbers;
        for (const auto& e : doc.elements())
            if (e.tool == T::stepBadge)
                numbers.push_back(e.stepNumber);
        return numbers;
    }
};

TEST_F(AnnotationDocumentTest, StartsEmptyWithItsDefaults) {
    EXPECT_TRUE(doc.elements().empty());
    EXPECT_TRUE(doc.selectedElementIds().empty());
    EXPECT_EQ(doc.activeTool(), T::arrow);
    EXPECT_EQ(doc.activeColorHex(), "#FF3B30");
    EXPECT_EQ(doc.activeStrokeWidth(), 4.0);
    EXPECT_EQ(doc.cropRect(), std::nullopt);
    EXPECT_EQ(doc.cropVersion(), 0);
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.canRedo());
    EXPECT_EQ(doc.nextStepNumber(), 1);
    // The current version counts as referenced even when no snapshot exists.
    EXPECT_EQ(doc.referencedCropVersions(), std::set<std::int64_t>{0});
    EXPECT_FALSE(doc.isEditingText());
}

TEST_F(AnnotationDocumentTest, KeepsThirtyUndoStepsAndRedoesThemAll) {
    std::vector<AnnotationElement> added;
    // The 31st add pushes out the oldest snapshot, the one of the empty document. Thirty undos
    // therefore stop at the first element and not at nothing.
    for (int i = 0; i < 31; ++i)
        added.push_back(addArrow(i));
    EXPECT_EQ(doc.undoStack().size(), 30u);
    for (int i = 0; i < 30; ++i)
        doc.undo();
    EXPECT_EQ(doc.elements(), std::vector{added.front()});
    EXPECT_FALSE(doc.canUndo());

    // Lets the flash of the earlier undos run out, so that the next check can only see the one
    // from the empty stack.
    executor.advance(1);
    doc.undo(); // nothing left, but the indicator still lights
    EXPECT_TRUE(doc.isUndoFlashing());
    EXPECT_EQ(doc.elements().size(), 1u);

    for (int i = 0; i < 30; ++i)
        doc.redo();
    EXPECT_EQ(doc.elements(), added);
    EXPECT_EQ(doc.undoStack().size(), 30u);
    EXPECT_FALSE(doc.canRedo());
}

TEST_F(AnnotationDocumentTest, UndoAndRedoRestoreTheRecordedSelection) {
    auto a = addArrow(0);
    auto b = addArrow(10);
    doc.undo();
    EXPECT_EQ(doc.elements(), std::vector{a});
    // Adding an element selects it, so the state before the second add has the first one selected.
    // Redo brings back the selection of the undone state in the same way.
    EXPECT_EQ(doc.selectedElementIds(), std::set{a.id});
    doc.redo();
    EXPECT_EQ(doc.elements(), (std::vector{a, b}));
    EXPECT_EQ(doc.selectedElementIds(), std::set{b.id});
}

TEST_F(AnnotationDocumentTest, ANewStepEmptiesRedo) {
    addArrow(0);
    doc.undo();
    EXPECT_TRUE(doc.canRedo());
    // A new change makes the undone future unreachable, so the redo entries are dropped.
    addArrow(10);
    EXPECT_FALSE(doc.canRedo());
    executor.advance(1);
    const auto before = doc.elements();
    doc.redo();
    EXPECT_EQ(doc.elements(), before);
    EXPECT_TRUE(doc.isRedoFlashing());
}

TEST_F(AnnotationDocumentTest, UndoDropsSelectedIdsThatNoRestoredElementHas) {
    auto a = addArrow(0);
    auto b = addArrow(10);
    // The selection accepts ids that no element has; they are weeded out only when a snapshot is
    // restored.
    doc.setSelection({a.id, b.id, Uuid::generate()});
    doc.updateElement(b.offsetBy(1, 1)); // the snapshot selects all three
    doc.deleteSelected();
    doc.undo();
    EXPECT_EQ(doc.selectedElementIds(), (std::set{a.id, b.id}));
    doc.undo();
    // The three undos go back before the deletion, before the update and before the second add,
    // where only the first arrow was selected.
    doc.undo();
    EXPECT_EQ(doc.selectedElementIds(), std::set{a.id});
}

TEST_F(AnnotationDocumentTest, NudgesWithinFourTenthsOfASecondAreOneStep) {
    auto a = addArrow(0);
    const auto undoBefore = doc.undoStack().size();
    for (int i = 0; i < 3; ++i) {
        doc.nudgeSelected(1, 0);
        clock.advance(0.1);
    }
    clock.advance(0.4); // 0.5 s after the third nudge
    doc.nudgeSelected(0, 10);
    // The nudges at 0, 0.1 and 0.2 s share one step and the one at 0.7 s opens another, so two are
    // added.
    EXPECT_EQ(doc.undoStack().size(), undoBefore + 2);
    EXPECT_EQ(doc.elements()[0], a.offsetBy(3, 10));
    doc.undo();
    EXPECT_EQ(doc.elements()[0], a.offsetBy(3, 0));
    doc.undo();
    EXPECT_EQ(doc.elements()[0], a);
}

TEST_F(AnnotationDocumentTest, ANudgeExactlyFourTenthsLaterStillJoinsTheRun) {
    addArrow(0);
    doc.nudgeSelected(1, 0);
    const auto steps = doc.undoStack().size();
    // The gap is measured from the latest nudge and not from the first, so five gaps of 0.4 s keep
    // the run open. The limit itself still belongs to the run; 0.401 s does not.
    for (int i = 0; i < 5; ++i) {
        clock.advance(0.4);
        doc.nudgeSelected(1, 0);
    }
    EXPECT_EQ(doc.undoStack().size(), steps); // the run lasted 2 s, one step all the same
    clock.advance(0.401);
    doc.nudgeSelected(1, 0);
    EXPECT_EQ(doc.undoStack().size(), steps + 1);
}

TEST_F(AnnotationDocumentTest, EveryOtherStepEndsANudgeRun) {
    addArrow(0);
    doc.nudgeSelected(1, 0);
    auto b = addArrow(100);
    const auto steps = doc.undoStack().size();
    clock.advance(0.1);
    // Only 0.1 s has passed since the last nudge, but the add in between closed the run. Joining
    // it would make one undo take back the add as well.
    doc.nudgeSelected(1, 0);
    EXPECT_EQ(doc.undoStack().size(), steps + 1);
    doc.undo();
    clock.advance(0.1);
    // Undo closes a run too. Without that, this nudge would change the elements with no snapshot
    // to return to.
    doc.nudgeSelected(1, 0);
    EXPECT_EQ(doc.undoStack().size(), steps + 1);
    // The offset is 1 and not 2, because the undo took back the nudge before it.
    EXPECT_EQ(doc.elements().back(), b.offsetBy(1, 0));
}

TEST_F(AnnotationDocumentTest, NudgingNothingRecordsNothing) {
    addArrow(0);
    doc.clearSelection();
    const auto before = doc.undoStack();
    doc.nudgeSelected(5, 5);
    EXPECT_EQ(doc.undoStack(), before);
    // A nudge without a selection must not start a run either, or the next real nudge could join
    // it and go unrecorded.
    EXPECT_EQ(doc.lastNudgeTime(), std::nullopt);
    // Only unknown ids: a step when one is due, nothing moves.
    doc.setSelection({Uuid::generate()});
    const auto elements = doc.elements();
    doc.nudgeSelected(5, 5);
    EXPECT_EQ(doc.undoStack().size(), before.size() + 1);
    EXPECT_EQ(doc.elements(), elements);
}

TEST_F(AnnotationDocumentTest, DeletingRenumbersStepBadges) {
    addBadge(0);
    auto two = addBadge(40);
    auto arrow = addArrow(200);
    addBadge(80);
    // Adding stores the number the element came with, so three badges made alike all read 1 until
    // something renumbers them.
    EXPECT_EQ(badgeNumbers(), (std::vector<std::int64_t>{1, 1, 1}));
    doc.selectElement(arrow.id);
    doc.deleteSelected(); // deleting a non-badge renumbers too
    EXPECT_EQ(badgeNumbers(), (std::vector<std::int64_t>{1, 2, 3}));
    doc.selectElement(two.id);
    doc.deleteSelected();
    EXPECT_EQ(badgeNumbers(), (std::vector<std::int64_t>{1, 2}));
    // The next number is the count of remaining badges plus one, here 2 + 1.
    EXPECT_EQ(doc.nextStepNumber(), 3);
    EXPECT_TRUE(doc.selectedElementIds().empty());
    doc.undo();
    // The numbers come back with the snapshot, which was taken before the second badge was removed
    // and the rest renumbered.
    EXPECT_EQ(badgeNumbers(), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(AnnotationDocumentTest, DeleteSelectedWithOnlyUnknownIdsStillRecordsAStep) {
    addArrow(0);
    doc.setSelection({Uuid::generate()});
    const auto steps = doc.undoStack().size();
    doc.deleteSelected();
    // The step depends on the selection not being empty and not on a match among the elements. The
    // selection is cleared afterwards, so the second call has nothing to act on and records
    // nothing.
    EXPECT_EQ(doc.undoStack().size(), steps + 1);
    EXPECT_EQ(doc.elements().size(), 1u);
    EXPECT_TRUE(doc.selectedElementIds().empty());
    doc.deleteSelected();
    EXPECT_EQ(doc.undoStack().size(), steps + 1);
}

TEST_F(AnnotationDocumentTest, DeleteElementLeavesTheRestOfTheSelection) {
    auto a = addArrow(0);
    auto note = add(element(T::text, {5, 5}, {5, 5}));
    auto b = addArrow(20);
    doc.setSelection({a.id, b.id});
    // Deletes by id without looking at the selection, so an unselected element can go while the
    // other two stay selected.
    doc.deleteElement(note.id);
    EXPECT_EQ(doc.elements(), (std::vector{a, b}));
    EXPECT_EQ(doc.selectedElementIds(), (std::set{a.id, b.id}));
    const auto steps = doc.undoStack().size();
    // The id is unknown by now, and such a call must leave no empty step behind.
    doc.deleteElement(note.id);
    EXPECT_EQ(doc.undoStack().size(), steps);
    doc.undo();
    // The element returns to its old place between the others, not to the end.
    EXPECT_EQ(doc.elements(), (std::vector{a, note, b}));
}

TEST_F(AnnotationDocumentTest, DrawingACropBoxIsOneStep) {
    // The first call goes from no box to a box and records; the nine that follow only resize it.
    for (int i = 1; i <= 10; ++i)
        doc.setCropRect(Rect::make(0, 0, 10.0 * i, 10.0 * i));
    EXPECT_EQ(doc.undoStack().size(), 1u);
    // Clearing the box this way records nothing, unlike cancelling the crop.
    doc.setCropRect(std::nullopt);
    EXPECT_EQ(doc.undoStack().size(), 1u);
    doc.setCropRect(Rect::make(1, 1, 5, 5));
    // The second box was recorded from a state without one, so undo shows no box. The next undo
    // returns to the state before the first box, which had none either.
    doc.undo();
    EXPECT_EQ(doc.cropRect(), std::nullopt);
    doc.undo();
    EXPECT_EQ(doc.cropRect(), std::nullopt);
    EXPECT_FALSE(doc.canUndo());
}

TEST_F(AnnotationDocumentTest, CancelCropRecordsOnlyWithABox) {
    doc.cancelCrop();
    EXPECT_FALSE(doc.canUndo());
    doc.setCropRect(Rect::make(10, 10, 50, 50));
    doc.cancelCrop();
    // One step is for drawing the box and one for cancelling it, so a cancelled box can be brought
    // back.
    EXPECT_EQ(doc.undoStack().size(), 2u);
    EXPECT_EQ(doc.cropRect(), std::nullopt);
    doc.undo();
    EXPECT_EQ(doc.cropRect(), Rect::make(10, 10, 50, 50));
}

TEST_F(AnnotationDocumentTest, ApplyCropMovesTheMarksAndCountsTheVersion) {
    auto arrow = add(element(T::arrow, {50, 50}, {100, 80}));
    doc.activeTool.set(T::crop);
    doc.setCropRect(Rect::make(40, 30, 100, 100));
    doc.applyCrop(40, 30);
    // Marks shift by the crop origin to stay on the same spot of the picture: (50 - 40, 50 - 30) =
    // (10, 20), and the end point becomes (60, 50).
    EXPECT_EQ(doc.elements()[0].startPoint, (Point{10, 20}));
    EXPECT_EQ(doc.elements()[0].endPoint, (Point{60, 50}));
    EXPECT_EQ(doc.cropRect(), std::nullopt);
    EXPECT_EQ(doc.cropVersion(), 1);
    EXPECT_EQ(doc.activeTool(), T::select);
    // Version 1 is current and version 0 is held by the undo snapshots. The set tells which
    // versions undo or redo can still reach.
    EXPECT_EQ(doc.referencedCropVersions(), (std::set<std::int64_t>{0, 1}));
    doc.undo();
    EXPECT_EQ(doc.cropVersion(), 0);
    EXPECT_EQ(doc.cropRect(), Rect::make(40, 30, 100, 100));
    EXPECT_EQ(doc.elements(), std::vector{arrow});
    EXPECT_EQ(doc.activeTool(), T::select); // tool settings are not part of undo
    doc.redo();
    EXPECT_EQ(doc.cropVersion(), 1);
    EXPECT_EQ(doc.elements()[0].startPoint, (Point{10, 20}));
}

TEST_F(AnnotationDocumentTest, ACropPastTheTopLeftMovesMarksByTheCutOrigin) {
    add(element(T::arrow, {50, 50}, {100, 80}));
    // A box at (-5, -10) was cut at the image's corner: the picture did not move.
    doc.applyCrop(-5, -10);
    EXPECT_EQ(doc.elements()[0].startPoint, (Point{50, 50}));
    // Each axis is held at 0 on its own: x stays at 50, while y becomes 50 - 20 = 30.
    doc.applyCrop(-5, 20);
    EXPECT_EQ(doc.elements()[0].startPoint, (Point{50, 30}));
    // Each applied crop raises the version, even the first one here, which moved no mark.
    EXPECT_EQ(doc.cropVersion(), 2);
}

TEST_F(AnnotationDocumentTest, CropVersionsStayReferencedWhileASnapshotHoldsThem) {
    doc.applyCrop(10, 10);
    doc.applyCrop(10, 10);
    doc.undo();
    doc.undo();
    EXPECT_EQ(doc.cropVersion(), 0);
    // After both undos versions 1 and 2 are held by redo alone, so they must still be listed.
    EXPECT_EQ(doc.referencedCropVersions(), (std::set<std::int64_t>{0, 1, 2}));
    // Adding empties redo, and with it goes the last hold on versions 1 and 2.
    addArrow();
    EXPECT_EQ(doc.referencedCropVersions(), std::set<std::int64_t>{0});
}

TEST_F(AnnotationDocumentTest, ResetCanvasAlwaysRecordsAndKeepsTheCrop) {
    // Even an empty document gets a step here, unlike deleting with nothing selected.
    doc.resetCanvas();
    EXPECT_EQ(doc.undoStack().size(), 1u);
    addArrow();
    doc.undo();
    doc.applyCrop(5, 5);
    doc.setCropRect(Rect::make(0, 0, 30, 30));
    doc.resetCanvas();
    EXPECT_FALSE(doc.canRedo());
    EXPECT_TRUE(doc.elements().empty());
    EXPECT_EQ(doc.cropRect(), std::nullopt);
    // Resetting removes the marks and the pending box, but a crop already applied stays, and so
    // does its version.
    EXPECT_EQ(doc.cropVersion(), 1);
}

TEST_F(AnnotationDocumentTest, UpdatesRecordOnlyForKnownIds) {
    auto a = addArrow(0);
    auto b = addArrow(10);
    const auto steps = doc.undoStack().size();
    doc.updateElement(element(T::arrow, {0, 0}, {1, 1}));
    doc.updateElements({});
    EXPECT_EQ(doc.undoStack().size(), steps);
    doc.updateElement(a); // unchanged, but a step all the same
    EXPECT_EQ(doc.undoStack().size(), steps + 1);
    // The updates are matched by id, so their order does not reorder the elements, and the oval
    // with an unknown id is skipped rather than added. One undo reverts the whole batch.
    doc.updateElements({b.offsetBy(5, 5), element(T::oval, {0, 0}, {1, 1}), a.offsetBy(5, 5)});
    EXPECT_EQ(doc.elements(), (std::vector{a.offsetBy(5, 5), b.offsetBy(5, 5)}));
    doc.undo();
    EXPECT_EQ(doc.elements(), (std::vector{a, b}));
}

TEST_F(AnnotationDocumentTest, SelectionOperations) {
    auto a = addArrow(0);
    const auto unknown = Uuid::generate();
    EXPECT_EQ(doc.selectedElementId(), a.id);
    doc.toggleSelection(unknown);
    // The single id is given only when exactly one is selected. Toggling in a second id, even an
    // unknown one, leaves no answer, and toggling it out restores it.
    EXPECT_EQ(doc.selectedElementId(), std::nullopt);
    doc.toggleSelection(unknown);
    EXPECT_EQ(doc.selectedElementId(), a.id);
    doc.selectElement(std::nullopt);
    EXPECT_EQ(doc.selectedElementId(), std::nullopt);
    // The one step is the add; selecting is never a step by itself.
    EXPECT_EQ(doc.undoStack().size(), 1u);
}

TEST_F(AnnotationDocumentTest, TheFlashEndsAQuarterSecondAfterTheFirstOfTwo) {
    int changes = 0;
    auto c = doc.isUndoFlashing.changed.connect([&](bool) { ++changes; });
    doc.undo();
    executor.advance(0.1);
    doc.undo();
    EXPECT_TRUE(doc.isUndoFlashing());
    // This is 0.25 s after the first undo and 0.15 s after the second, so a second undo does not
    // prolong the flash.
    executor.advance(0.15);
    EXPECT_FALSE(doc.isUndoFlashing());
    executor.advance(0.1);
    EXPECT_FALSE(doc.isUndoFlashing());
    // Two undos lead to four notifications, so a listener may be called more often than the
    // indicator visibly changes.
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(doc.isRedoFlashing());
}

TEST(AnnotationDocumentLifetime, AFlashResetAfterTheDocumentIsGoneDoesNothing) {
    FakeClock clock;
    ManualExecutor executor{&clock};
    // Held by pointer so that the document can be destroyed while the clock and the executor live
    // on.
    auto doc = std::make_unique<AnnotationDocument>(clock, executor);
    // Redo with an empty stack still starts a flash, which leaves a delayed reset waiting in the
    // executor.
    doc->redo();
    doc.reset();
    // Moves past the time of the reset; it must not touch the destroyed document, and nothing may
    // remain queued.
    executor.advance(1);
    EXPECT_EQ(executor.pendingDelayed(), 0u);
}

} // namespace
