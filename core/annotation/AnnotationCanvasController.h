#pragma once

#include "core/annotation/AnnotationDocument.h"
#include "core/annotation/CanvasDragMode.h"
#include "core/annotation/CanvasPointerShape.h"
#include "core/support/Signal.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tandle {

class Executor;

// How pointer events on the annotation canvas become edits of the document: clicks, drags that
// move, resize, draw, select by marquee or shape the crop box, the typing of text callouts, and
// the pointer shape. The view forwards press/move/release (or, if it recognises gestures itself,
// the handle* calls) and draws from the state below. Points are canvas points, origin at the
// image's top-left corner, y growing downward. "Additive" means Shift or Ctrl (the Command
// stand-in) is held at that moment. Main thread only.
class AnnotationCanvasController {
public:
    // A press must move this far before it is a drag; a shorter one is a click.
    static constexpr double minimumDragDistance = 3;

    struct Drag {
        Point startLocation;
        Point location;
    };

    // The executor's main queue clears the after-drag flag once the release has been handled.
    AnnotationCanvasController(AnnotationDocument& document, Executor& executor, Size displaySize);
    AnnotationCanvasController(const AnnotationCanvasController&) = delete;
    AnnotationCanvasController& operator=(const AnnotationCanvasController&) = delete;

    // The canvas size, which bounds crop boxes.
    void setDisplaySize(Size size) { displaySize_ = size; }
    Size displaySize() const { return displaySize_; }

    // Raw pointer events. A press that moves 3 points or more becomes a drag whose first change
    // starts at the press location; a release without a drag is a click at its location.
    void press(Point location);
    void move(Point location, bool additive);
    void release(Point location, bool additive);

    // The gestures themselves.
    void handleTap(Point location, bool additive);
    void handleDragChanged(const Drag& drag, bool additive);
    void handleDragEnded();
    // Hovering at a point, or none when the pointer left the canvas; returns the new shape.
    CanvasPointerShape updateCursor(std::optional<Point> location);
    // Ends the typing of a callout (Return in its field, or a click on the canvas).
    void commitText(const Uuid& id);

    // State the view draws from.
    const CanvasDragMode& activeDragMode() const { return activeDragMode_; }
    // The marquee rectangle while a marquee drag runs.
    std::optional<Rect> marqueeRect() const;
    // The element being drawn, moved or resized: drawn in place of its stored version.
    const std::optional<AnnotationElement>& currentDrawingElement() const { return current_; }
    // Moved copies of the selected elements during a group move, by id.
    const std::map<Uuid, AnnotationElement>& liveMovedElements() const { return liveMoved_; }
    const std::set<Uuid>& preMarqueeSelection() const { return preMarqueeSelection_; }
    bool dragDidOccur() const { return dragDidOccur_; }
    bool isDragging() const { return dragging_; }
    // The callout being typed and the text of its inline field (written back by the view).
    const std::optional<Uuid>& textInputId() const { return textInputId_; }
    const std::string& textInputValue() const { return textInputValue_; }
    void setTextInputValue(std::string text);
    CanvasPointerShape pointerShape() const { return pointerShape_; }

    // Fires after any of the state above changed; the document publishes its own changes.
    Signal<> changed;

private:
    void chooseDragMode(Point start, bool additive);
    void applyDragChange(const Drag& drag);
    void startTyping(const AnnotationElement& callout);
    AnnotationElement newElement(AnnotationTool tool, Point start, Point end,
                                 double strokeWidth) const;
    // The single selected element when it still exists.
    const AnnotationElement* singleSelected() const;
    Rect canvasBounds() const;

    AnnotationDocument& document_;
    Executor& executor_;
    Size displaySize_;

    CanvasDragMode activeDragMode_;
    std::optional<AnnotationElement> current_;
    std::map<Uuid, AnnotationElement> liveMoved_;
    std::set<Uuid> preMarqueeSelection_;
    bool dragDidOccur_ = false;
    std::optional<Uuid> textInputId_;
    std::string textInputValue_;
    CanvasPointerShape pointerShape_ = CanvasPointerShape::arrow;

    // The press being tracked by press/move/release.
    std::optional<Point> pressLocation_;
    bool dragging_ = false;
    // The mode is chosen once per drag, at its first change.
    bool modeChosen_ = false;
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};

} // namespace tandle
