// Undo, redo and their indicators.
#include "core/annotation/AnnotationDocument.h"

#include "core/support/Executor.h"

#include <algorithm>

namespace tandle {

AnnotationDocumentSnapshot AnnotationDocument::snapshot() const {
    // Filled by position, so the order here must match the order of the snapshot's fields.
    return {elements(), cropRect(), cropVersion(), selectedElementIds()};
}

std::set<std::int64_t> AnnotationDocument::referencedCropVersions() const {
    std::set<std::int64_t> versions{cropVersion()};
    // A version held in either stack can become current again through undo or redo, so it counts
    // as referenced.
    for (const auto& s : undoStack_)
        versions.insert(s.cropVersion);
    for (const auto& s : redoStack_)
        versions.insert(s.cropVersion);
    return versions;
}

void AnnotationDocument::pushUndo() {
    // Ends a run of nudges; nudgeSelected sets the time anew after calling this.
    lastNudgeTime_.reset();
    // Read before the push: with 30 steps stored, the new one makes 31 and the oldest is dropped.
    const bool full = undoStack_.size() >= maxUndoSteps;
    undoStack_.push_back(snapshot());
    if (full)
        undoStack_.erase(undoStack_.begin());
    redoStack_.clear();
}

void AnnotationDocument::restore(AnnotationDocumentSnapshot s) {
    elements.set(std::move(s.elements));
    cropRect.set(s.cropRect);
    cropVersion.set(s.cropVersion);
    // The elements must be set first, since containsElement looks in the restored list.
    std::erase_if(s.selectedElementIds, [&](const Uuid& id) { return !containsElement(id); });
    selectedElementIds.set(std::move(s.selectedElementIds));
    lastNudgeTime_.reset();
}

void AnnotationDocument::undo() {
    flash(isUndoFlashing);
    if (undoStack_.empty())
        return;
    auto previous = std::move(undoStack_.back());
    undoStack_.pop_back();
    // Taken before restore overwrites the state, so that redo can return to it.
    redoStack_.push_back(snapshot());
    restore(std::move(previous));
}

void AnnotationDocument::redo() {
    flash(isRedoFlashing);
    if (redoStack_.empty())
        return;
    auto next = std::move(redoStack_.back());
    redoStack_.pop_back();
    const bool full = undoStack_.size() >= maxUndoSteps;
    // Pushes by hand instead of calling pushUndo, which would clear the redo steps still left.
    undoStack_.push_back(snapshot());
    if (full)
        undoStack_.erase(undoStack_.begin());
    restore(std::move(next));
}

void AnnotationDocument::flash(Published<bool>& flag) {
    flag.set(true);
    // Each flash schedules its own reset, so a second one does not postpone the first.
    std::weak_ptr<char> alive = lifetime_;
    // The flag is a member of the document, so the reference is used only after the lock shows
    // that the document still exists.
    executor_.postMainAfter(flashSeconds, [alive, &flag] {
        if (alive.lock())
            flag.set(false);
    });
}

} // namespace tandle
