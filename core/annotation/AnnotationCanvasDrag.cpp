// Drags on the annotation canvas: choosing what a drag does, following it, committing it.
#include "core/annotation/AnnotationCanvasController.h"

#include "core/annotation/AnnotationGeometry.h"
#include "core/annotation/CanvasHitRules.h"
#include "core/annotation/CropBoxGeometry.h"
#include "core/annotation/PlaneMath.h"
#include "core/support/Executor.h"

#include <algorithm>

namespace tandle {

using CanvasHitRules::Rule;
namespace d = canvas_drag;

namespace {

// Tools that draw by dragging over empty canvas. Pen and highlighter are not listed because
// chooseDragMode gives them a stroke earlier, wherever the press lands.
bool drawsOnEmptyCanvas(AnnotationTool tool) {
    return isShape(tool) || isRedaction(tool);
}

// Walks the elements rather than the id set, so the copies come out in document order and selected
// ids without an element drop out.
std::vector<AnnotationElement> selectedInOrder(const AnnotationDocument& document) {
    std::vector<AnnotationElement> selected;
    for (const auto& e : document.elements())
        if (document.selectedElementIds().contains(e.id))
            selected.push_back(e);
    return selected;
}

} // namespace

// Has a value only while a marquee drag runs, since handleDragEnded sets the mode back to None.
std::optional<Rect> AnnotationCanvasController::marqueeRect() const {
    if (const auto* m = std::get_if<d::Marquee>(&activeDragMode_))
        return m->rect;
    return std::nullopt;
}

// Moves, resizes and new marks live in current_ or liveMoved_ until handleDragEnded commits them,
// so the document's elements stay untouched during the drag. A marquee's selection and a crop box
// are written to the document at every change instead.
void AnnotationCanvasController::handleDragChanged(const Drag& drag, bool additive) {
    dragDidOccur_ = true;
    // The mode is chosen at the drag's first change only. A press that chose nothing (an
    // additive press on a selected element, which only deselects it) stays inert to its end
    // rather than choosing again from an already changed selection.
    if (!modeChosen_ && std::holds_alternative<d::None>(activeDragMode_)) {
        modeChosen_ = true;
        chooseDragMode(drag.startLocation, additive);
    }
    // Runs on the first change too, so a newly chosen mode gets its first result within the same
    // call.
    applyDragChange(drag);
    changed.emit();
}

// The order of the tests is the priority: the crop tool takes every drag, then come the handles of
// a single selected element, pen and highlighter strokes, selected elements, any other element,
// and last the empty canvas. Moving a test changes what a press on overlapping things does.
void AnnotationCanvasController::chooseDragMode(Point s, bool additive) {
    const auto tool = document_.activeTool();
    if (tool == AnnotationTool::crop) {
        const auto box = document_.cropRect();
        if (!box) {
            activeDragMode_ = d::CropNew{};
            return;
        }
        // The handle is looked at before the plain hit, so a press that counts as both resizes the
        // box rather than moving it. A press that is neither starts a new box, replacing the
        // present one.
        const auto hit = CropBoxGeometry::hitTest(*box, s, CanvasHitRules::cropCornerRadius,
                                                  CanvasHitRules::cropEdgeTolerance);
        if (hit.handle)
            activeDragMode_ = d::CropResize{*box, *hit.handle};
        else if (hit.hit)
            activeDragMode_ = d::CropMove{*box};
        else
            activeDragMode_ = d::CropNew{};
        return;
    }
    // Comes before the pen and highlighter test, so the handles of a lone selected element can be
    // dragged with those tools active as well.
    if (const auto* selected = singleSelected()) {
        if (auto h = AnnotationGeometry::handle(s, *selected, CanvasHitRules::handleRadius)) {
            activeDragMode_ = d::Resizing{*selected, *h};
            return;
        }
    }
    // No element is hit-tested before this, so a stroke can start on top of an existing mark.
    if (tool == AnnotationTool::pen || tool == AnnotationTool::highlighter) {
        document_.clearSelection();
        activeDragMode_ = d::Drawing{tool};
        return;
    }
    const auto& elements = document_.elements();
    const auto& selection = document_.selectedElementIds();
    const bool onSelected = std::any_of(elements.begin(), elements.end(), [&](const auto& e) {
        return selection.contains(e.id) && CanvasHitRules::hits(Rule::dragStart, e, s, true);
    });
    // A press on any selected element takes the whole selection along, even where an unselected
    // element lies above it, because the search over all elements comes only later.
    if (onSelected) {
        if (!additive) {
            activeDragMode_ = d::MovingSelected{selectedInOrder(document_)};
            return;
        }
        // The filter lets only selected elements compete, so an unselected one on top is not
        // toggled by mistake. This search uses another rule than the test above and may find
        // nothing, in which case the selection stays as it is.
        const auto* hit = CanvasHitRules::topmost(
            Rule::plain, elements, selection, s,
            [&](const AnnotationElement& e) { return selection.contains(e.id); });
        if (hit)
            document_.toggleSelection(hit->id);
        return;
    }
    if (const auto* hit = CanvasHitRules::topmost(Rule::dragStart, elements, selection, s)) {
        if (additive) {
            // The toggle has to come before the copies are taken, so that the group which moves is
            // the selection as changed by this press.
            document_.toggleSelection(hit->id);
            activeDragMode_ = d::MovingSelected{selectedInOrder(document_)};
        } else {
            auto original = *hit; // selecting may not move it, but keep a copy all the same
            document_.selectElement(original.id);
            activeDragMode_ = d::Moving{std::move(original)};
        }
        return;
    }
    if (drawsOnEmptyCanvas(tool)) {
        activeDragMode_ = d::Drawing{tool};
        return;
    }
    // Select, text and step-badge tools sweep a marquee over empty canvas.
    if (additive) {
        // Kept as the base that applyDragChange adds to the swept ids at every change. Shrinking
        // the marquee can thus drop elements it had swept, but never those selected before the
        // drag.
        preMarqueeSelection_ = selection;
    } else {
        preMarqueeSelection_.clear();
        document_.clearSelection();
    }
    activeDragMode_ = d::Marquee{s, Rect{}};
}

void AnnotationCanvasController::applyDragChange(const Drag& drag) {
    const Point s = drag.startLocation, l = drag.location;
    // The whole travel since the press, not the step since the last change: a press at (10, 10)
    // now at (25, 18) gives (15, 8). It is applied to the originals kept in the mode, so repeated
    // changes do not add up.
    const Point t{l.x - s.x, l.y - s.y};
    if (const auto* m = std::get_if<d::Moving>(&activeDragMode_)) {
        pointerShape_ = CanvasPointerShape::closedHand;
        current_ = m->original.offsetBy(t.x, t.y);
    } else if (const auto* g = std::get_if<d::MovingSelected>(&activeDragMode_)) {
        pointerShape_ = CanvasPointerShape::closedHand;
        liveMoved_.clear();
        for (const auto& e : g->originals)
            liveMoved_.insert_or_assign(e.id, e.offsetBy(t.x, t.y));
    } else if (const auto* r = std::get_if<d::Resizing>(&activeDragMode_)) {
        pointerShape_ = pointerShapeFor(r->handle);
        // Resizing takes the pointer's position itself rather than its travel, and starts from the
        // original each time.
        current_ = AnnotationGeometry::resize(r->original, r->handle, l);
    } else if (const auto* dr = std::get_if<d::Drawing>(&activeDragMode_)) {
        if (dr->tool != AnnotationTool::pen && dr->tool != AnnotationTool::highlighter) {
            // A shape or redaction is rebuilt whole from the press to the pointer at every change;
            // only strokes grow step by step.
            current_ = newElement(dr->tool, s, l, document_.activeStrokeWidth());
        } else if (!current_) {
            // The first change seeds the stroke with two points, press and pointer, since
            // showsOnCanvas hides a stroke with fewer. Later changes append one point each.
            current_ = newElement(dr->tool, s, {0, 0}, document_.activeStrokeWidth());
            current_->points = {s, l};
        } else {
            current_->points.push_back(l);
        }
    } else if (auto* mq = std::get_if<d::Marquee>(&activeDragMode_)) {
        pointerShape_ = CanvasPointerShape::arrow;
        mq->rect = plane::spanning(mq->start, l);
        auto ids = AnnotationGeometry::elementIds(mq->rect, document_.elements());
        if (!preMarqueeSelection_.empty())
            ids.insert(preMarqueeSelection_.begin(), preMarqueeSelection_.end());
        document_.setSelection(std::move(ids));
    } else if (const auto* cr = std::get_if<d::CropResize>(&activeDragMode_)) {
        pointerShape_ = pointerShapeFor(cr->handle);
        document_.setCropRect(CropBoxGeometry::resize(cr->original, cr->handle, l, canvasBounds()));
    } else if (const auto* cm = std::get_if<d::CropMove>(&activeDragMode_)) {
        pointerShape_ = CanvasPointerShape::closedHand;
        document_.setCropRect(CropBoxGeometry::move(cm->original, t, canvasBounds()));
    } else if (std::holds_alternative<d::CropNew>(activeDragMode_)) {
        pointerShape_ = CanvasPointerShape::crosshair;
        // Keeps both corners on the canvas: on one 400 by 300, a drag from (-5, 20) to (450, 90)
        // gives a box from (0, 20) to (400, 90). The inner max is needed because std::clamp
        // requires an upper limit not below the lower one.
        const auto clamp = [&](Point p) {
            return Point{std::clamp(p.x, 0.0, std::max(0.0, displaySize_.width)),
                         std::clamp(p.y, 0.0, std::max(0.0, displaySize_.height))};
        };
        // When there was no box, the first of these calls records the undo step and the following
        // ones record none.
        document_.setCropRect(plane::spanning(clamp(s), clamp(l)));
    }
}

// Each branch commits with at most one recording call to the document, so a finished move, resize
// or drawing is one undo step. Crop modes need no branch, as their box is already in the document.
void AnnotationCanvasController::handleDragEnded() {
    if (std::holds_alternative<d::Moving>(activeDragMode_) ||
        std::holds_alternative<d::Resizing>(activeDragMode_)) {
        if (current_) {
            document_.updateElement(*current_);
            document_.selectElement(current_->id);
        }
    } else if (std::holds_alternative<d::MovingSelected>(activeDragMode_)) {
        if (!liveMoved_.empty()) {
            std::vector<AnnotationElement> moved;
            // The map yields the elements in id order, which does no harm: updateElements matches
            // by id and leaves the document's order alone.
            for (const auto& [id, e] : liveMoved_)
                moved.push_back(e);
            document_.updateElements(moved);
        }
        liveMoved_.clear();
    } else if (std::holds_alternative<d::Marquee>(activeDragMode_)) {
        liveMoved_.clear();
        preMarqueeSelection_.clear();
    } else if (std::holds_alternative<d::Drawing>(activeDragMode_)) {
        if (current_) {
            document_.addElement(*current_);
            document_.selectElement(current_->id);
        }
    }
    // Only after the branches above, which still read the mode and current_.
    current_.reset();
    activeDragMode_ = d::None{};
    modeChosen_ = false;
    // Cleared on the next turn of the main queue, after a click recogniser that ends with the
    // same release has seen it set.
    std::weak_ptr<char> alive = lifetime_;
    // The task may run after the controller is gone, so `this` is used only once the weak pointer
    // locks.
    executor_.postMain([this, alive] {
        if (alive.lock() && dragDidOccur_) {
            dragDidOccur_ = false;
            changed.emit();
        }
    });
    changed.emit();
}

} // namespace tandle
