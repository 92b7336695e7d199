#pragma once

#include "core/annotation/AnnotationElement.h"
#include "core/annotation/AnnotationResizeHandle.h"
#include "core/support/Geometry.h"

#include <variant>
#include <vector>

namespace tandle {

// What the canvas drag in progress does, with what it started from.
namespace canvas_drag {

// One element follows the pointer; the element as it was when the drag began.
struct Moving {
    AnnotationElement original;
};
// All selected elements follow the pointer; as they were, in document order.
struct MovingSelected {
    std::vector<AnnotationElement> originals;
};
// One handle of one element follows the pointer.
struct Resizing {
    AnnotationElement original;
    AnnotationResizeHandle handle;
};
// A new element of `tool` is being drawn.
struct Drawing {
    AnnotationTool tool;
};
// A selection rectangle from `start`; `rect` is the one of the latest change.
struct Marquee {
    Point start;
    Rect rect;
};
// A crop handle follows the pointer.
struct CropResize {
    Rect original;
    AnnotationResizeHandle handle;
};
// The crop box follows the pointer.
struct CropMove {
    Rect original;
};
struct None {};
// A new crop box is being dragged out.
struct CropNew {};

} // namespace canvas_drag

using CanvasDragMode =
    std::variant<canvas_drag::None, canvas_drag::Moving, canvas_drag::MovingSelected,
                 canvas_drag::Resizing, canvas_drag::Drawing, canvas_drag::Marquee,
                 canvas_drag::CropResize, canvas_drag::CropMove, canvas_drag::CropNew>;

} // namespace tandle
