/*
 * Turns pointer input on the annotation canvas into clicks and drags, and applies clicks, callout
 * typing and pointer shapes to the document. press(), move() and release() share a press location
 * and a dragging flag, which decide whether a gesture ends in handleTap() or handleDragEnded().
 * Typed text stays in the controller until commitText() writes it to the document. State that the
 * view draws from is announced through `changed`.
 */
#include "core/annotation/AnnotationCanvasController.h"

#include "core/annotation/AnnotationGeometry.h"
#include "core/annotation/CanvasHitRules.h"
#include "core/annotation/CropBoxGeometry.h"
#include "core/annotation/PlaneMath.h"
#include "core/support/Unicode.h"

namespace tandle {

using CanvasHitRules::Rule;

namespace {

// New badges and callouts get this stroke whatever the active width.
constexpr double fixedStrokeWidth = 4;

} // namespace

// The document and executor are held by reference and must outlive the controller.
AnnotationCanvasController::AnnotationCanvasController(AnnotationDocument& document,
                                                       Executor& executor, Size displaySize)
    : document_(document), executor_(executor), displaySize_(displaySize) {}

void AnnotationCanvasController::press(Point location) {
    if (dragging_)
        handleDragEnded(); // the release of the earlier press never came
    pressLocation_ = location;
    dragging_ = false;
}

void AnnotationCanvasController::move(Point location, bool additive) {
    if (!pressLocation_)
        return;
    if (!dragging_) {
        // Distance is measured from the press, not from the previous move. After a press at (10,
        // 10), a move to (12, 10) is ignored and one to (13, 10) starts the drag. Once started,
        // the drag goes on even if the pointer returns to its origin.
        if (plane::distance(location, *pressLocation_) < minimumDragDistance)
            return;
        dragging_ = true;
    }
    handleDragChanged({*pressLocation_, location}, additive);
}

void AnnotationCanvasController::release(Point location, bool additive) {
    if (!pressLocation_)
        return;
    // Cleared before the handlers run, so later moves are ignored until the next press.
    pressLocation_.reset();
    if (dragging_) {
        dragging_ = false;
        // The release location is not used here: a drag ends where its last move left it.
        handleDragEnded();
    } else {
        handleTap(location, additive);
    }
}

void AnnotationCanvasController::handleTap(Point p, bool additive) {
    if (dragDidOccur_) {
        dragDidOccur_ = false; // the click that ends a drag
        changed.emit();
        return;
    }
    // Typing ends before the click is interpreted, so an emptied callout is already gone when the
    // elements are hit-tested below.
    if (textInputId_)
        commitText(*textInputId_);
    const auto tool = document_.activeTool();
    if (tool == AnnotationTool::stepBadge) {
        auto badge = newElement(AnnotationTool::stepBadge, p, p, fixedStrokeWidth);
        badge.stepNumber = document_.nextStepNumber();
        document_.addElement(std::move(badge));
    } else if (tool == AnnotationTool::text) {
        // Only text elements qualify, so clicking an existing callout reopens it instead of
        // placing a new one on top.
        const auto* callout = CanvasHitRules::topmost(
            Rule::plain, document_.elements(), document_.selectedElementIds(), p,
            [](const AnnotationElement& e) { return e.tool == AnnotationTool::text; });
        if (callout) {
            startTyping(*callout);
        } else {
            auto created = newElement(AnnotationTool::text, p, p, fixedStrokeWidth);
            // Not moved, because startTyping() still reads the element's id and text.
            document_.addElement(created);
            startTyping(created);
        }
    } else if (const auto* hit = CanvasHitRules::topmost(Rule::clickOrHover, document_.elements(),
                                                         document_.selectedElementIds(), p)) {
        const Uuid id = hit->id;
        // The first plain click on a callout selects it; a second one, with it as the single
        // selection, opens it for typing. An additive click only toggles.
        if (hit->tool == AnnotationTool::text && document_.selectedElementId() == id && !additive)
            startTyping(*hit);
        else if (additive)
            document_.toggleSelection(id);
        else
            document_.selectElement(id);
    } else if (!additive) {
        // An additive click on empty canvas keeps the selection.
        document_.clearSelection();
    }
    changed.emit();
}

// Seeds the inline field with the stored text. It does not emit `changed`; handleTap() does that
// once it finishes.
void AnnotationCanvasController::startTyping(const AnnotationElement& callout) {
    textInputId_ = callout.id;
    textInputValue_ = callout.text;
    document_.isEditingText.set(true);
}

void AnnotationCanvasController::setTextInputValue(std::string text) {
    textInputValue_ = std::move(text);
    changed.emit();
}

void AnnotationCanvasController::commitText(const Uuid& id) {
    if (const auto* callout = document_.element(id)) {
        // Text of white space alone counts as empty, so it removes the callout, even one that held
        // text before.
        auto trimmed = unicode::trimWhiteSpace(textInputValue_);
        if (!trimmed.empty()) {
            auto edited = *callout;
            edited.text = std::move(trimmed);
            document_.updateElement(edited);
        } else {
            // Only the callout goes: opening one for typing does not select it, so whatever
            // else is selected must stay.
            document_.deleteElement(id);
        }
    }
    // `id` may refer to textInputId_ itself, as it does when handleTap() calls, so the reset has
    // to follow the last use of `id`.
    textInputId_.reset();
    document_.isEditingText.set(false);
    changed.emit();
}

CanvasPointerShape AnnotationCanvasController::updateCursor(std::optional<Point> location) {
    using Shape = CanvasPointerShape;
    // The checks run in order of priority: a running drag, the crop tool, the handles of the
    // single selection, the drawing tools, then elements under the pointer. The first match wins.
    const auto shapeAt = [&](Point p) -> Shape {
        namespace d = canvas_drag;
        // These drags keep their shape wherever the pointer goes. Modes not tested here fall
        // through to the hover rules.
        if (std::holds_alternative<d::Moving>(activeDragMode_) ||
            std::holds_alternative<d::MovingSelected>(activeDragMode_) ||
            std::holds_alternative<d::CropMove>(activeDragMode_))
            return Shape::closedHand;
        if (const auto* r = std::get_if<d::Resizing>(&activeDragMode_))
            return pointerShapeFor(r->handle);
        if (const auto* r = std::get_if<d::CropResize>(&activeDragMode_))
            return pointerShapeFor(r->handle);
        if (std::holds_alternative<d::CropNew>(activeDragMode_))
            return Shape::crosshair;
        const auto tool = document_.activeTool();
        if (tool == AnnotationTool::crop) {
            if (!document_.cropRect())
                return Shape::crosshair;
            const auto hit =
                CropBoxGeometry::hitTest(*document_.cropRect(), p, CanvasHitRules::cropCornerRadius,
                                         CanvasHitRules::cropEdgeTolerance);
            if (hit.handle)
                return pointerShapeFor(*hit.handle);
            return hit.hit ? Shape::openHand : Shape::crosshair;
        }
        // Handles are tested before element bodies, so a resize shape wins where the two overlap.
        if (const auto* selected = singleSelected())
            if (auto h = AnnotationGeometry::handle(p, *selected, CanvasHitRules::handleRadius))
                return pointerShapeFor(*h);
        // Pen and highlighter keep the crosshair even over an existing element.
        if (tool == AnnotationTool::pen || tool == AnnotationTool::highlighter)
            return Shape::crosshair;
        const auto& selection = document_.selectedElementIds();
        for (const auto& e : document_.elements())
            if (CanvasHitRules::hits(Rule::clickOrHover, e, p, selection.contains(e.id)))
                return Shape::openHand;
        return tool == AnnotationTool::select ? Shape::arrow : Shape::crosshair;
    };
    const auto shape = location ? shapeAt(*location) : Shape::arrow;
    // Emits only on a real change, so hovering does not trigger a redraw for each pointer event.
    if (shape != pointerShape_) {
        pointerShape_ = shape;
        changed.emit();
    }
    return shape;
}

// Null when there is no single selection, or when its id no longer names an element.
const AnnotationElement* AnnotationCanvasController::singleSelected() const {
    const auto id = document_.selectedElementId();
    return id ? document_.element(*id) : nullptr;
}

AnnotationElement AnnotationCanvasController::newElement(AnnotationTool tool, Point start,
                                                         Point end, double strokeWidth) const {
    // Positional initialisation: the values must follow the field order of AnnotationElement. The
    // active colour is taken at creation.
    return AnnotationElement{Uuid::generate(),           tool,        start, end, {},
                             document_.activeColorHex(), strokeWidth, false, {},  1};
}

// Computed on each call, so it follows setDisplaySize().
Rect AnnotationCanvasController::canvasBounds() const {
    return Rect{{0, 0}, displaySize_};
}

} // namespace tandle
