#pragma once

#include "core/annotation/AnnotationResizeHandle.h"

namespace tandle {

// The pointer shapes the annotation canvas shows; the view maps them to its cursors.
enum class CanvasPointerShape {
    arrow,
    crosshair,
    openHand,
    closedHand,
    resizeLeftRight,
    resizeUpDown
};

// Side edges resize left-right, top and bottom up-down, every other handle is a crosshair.
inline CanvasPointerShape pointerShapeFor(AnnotationResizeHandle handle) {
    switch (handle) {
    case AnnotationResizeHandle::leading:
    case AnnotationResizeHandle::trailing:
        return CanvasPointerShape::resizeLeftRight;
    case AnnotationResizeHandle::top:
    case AnnotationResizeHandle::bottom:
        return CanvasPointerShape::resizeUpDown;
    default:
        return CanvasPointerShape::crosshair;
    }
}

} // namespace tandle
