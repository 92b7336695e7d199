#pragma once

#include "core/annotation/AnnotationDocumentSnapshot.h"
#include "core/annotation/AnnotationElement.h"
#include "core/annotation/AnnotationTool.h"
#include "core/support/Published.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tandle {

class Clock;
class Executor;

// The editing state of one image in the annotation editor: the marks, the selection, the tool
// settings for the next mark, the pending crop box and the crop version of the image underneath,
// with snapshot undo and redo. Main thread only. Operations that record an undo step take the
// snapshot before they change anything; selection operations and tool settings record nothing.
// Ids that no element has are tolerated everywhere.
class AnnotationDocument final {
public:
    static constexpr std::size_t maxUndoSteps = 30;
    // Nudges at most this far apart (in seconds) share one undo step.
    static constexpr double nudgeCoalescingSeconds = 0.4;
    // How long the undo and redo indicators stay lit.
    static constexpr double flashSeconds = 0.25;

    // The clock times nudges; the executor's main queue puts the flash flags out.
    AnnotationDocument(Clock& clock, Executor& executor);
    AnnotationDocument(const AnnotationDocument&) = delete;
    AnnotationDocument& operator=(const AnnotationDocument&) = delete;

    Published<std::vector<AnnotationElement>> elements; // in the order they were added
    Published<std::set<Uuid>> selectedElementIds;
    Published<AnnotationTool> activeTool{AnnotationTool::arrow};
    Published<std::string> activeColorHex{std::string("#FF3B30")};
    Published<double> activeStrokeWidth{4.0};
    Published<std::optional<Rect>> cropRect; // canvas points
    Published<bool> isEditingText{false};    // an inline callout field has the keyboard
    Published<std::int64_t> cropVersion{0};  // crops applied so far; keys the editor's images
    Published<bool> isUndoFlashing{false};
    Published<bool> isRedoFlashing{false};

    const std::vector<AnnotationDocumentSnapshot>& undoStack() const { return undoStack_; }
    const std::vector<AnnotationDocumentSnapshot>& redoStack() const { return redoStack_; }
    // Monotonic seconds of the last nudge of the current run, if a run is open.
    std::optional<double> lastNudgeTime() const { return lastNudgeTime_; }

    bool canUndo() const { return !undoStack_.empty(); }
    bool canRedo() const { return !redoStack_.empty(); }
    // The selected id when exactly one is selected.
    std::optional<Uuid> selectedElementId() const;
    // The count of step badges plus one.
    std::int64_t nextStepNumber() const;
    // The current crop version and those of every snapshot in both stacks.
    std::set<std::int64_t> referencedCropVersions() const;
    bool containsElement(const Uuid& id) const;
    // The element with this id, or null; valid until `elements` next changes.
    const AnnotationElement* element(const Uuid& id) const;

    // Appends and selects only the new element.
    void addElement(AnnotationElement element);
    // Replaces the element with the same id; an unknown id does nothing.
    void updateElement(const AnnotationElement& element);
    // Replaces several elements by id in one step, keeping their order; unknown ids are skipped.
    void updateElements(const std::vector<AnnotationElement>& updated);
    // Removes the selected elements, empties the selection and renumbers the step badges.
    void deleteSelected();
    // Removes one element, whatever is selected, and drops it from the selection; renumbers the
    // step badges. An unknown id does nothing. (An empty callout commit uses it.)
    void deleteElement(const Uuid& id);
    // Moves the selected elements; a run of nudges each within 0.4 s of the one before is one step.
    void nudgeSelected(double dx, double dy);
    // Removes every mark, the crop box and the selection; the image stays cropped.
    void resetCanvas();

    void selectElement(std::optional<Uuid> id);
    void setSelection(std::set<Uuid> ids);
    void toggleSelection(const Uuid& id);
    void clearSelection();

    // Only a box appearing where there was none records a step, so a drag makes one step.
    void setCropRect(std::optional<Rect> rect);
    // After the editor cut the image at the box's origin (dx, dy): the marks move by minus it,
    // the box goes, the crop version goes up and the select tool becomes active.
    void applyCrop(double dx, double dy);
    void cancelCrop();

    // Both light their indicator even when there is nothing to undo or redo.
    void undo();
    void redo();

private:
    AnnotationDocumentSnapshot snapshot() const;
    void pushUndo();
    void restore(AnnotationDocumentSnapshot snapshot);
    void flash(Published<bool>& flag);

    Clock& clock_;
    Executor& executor_;
    std::vector<AnnotationDocumentSnapshot> undoStack_;
    std::vector<AnnotationDocumentSnapshot> redoStack_;
    std::optional<double> lastNudgeTime_;
    // Scheduled flash resets hold this weakly and do nothing once the document is gone.
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};

} // namespace tandle
