/*
 * Gives each resize handle a fixed text name and finds the handle again from such a name.
 */
#include "core/annotation/AnnotationResizeHandle.h"

#include "core/model/RawValue.h"

namespace tandle {

std::string_view rawValue(AnnotationResizeHandle handle) {
    // With no default case, compilers can warn when a new handle is not named here.
    switch (handle) {
    case AnnotationResizeHandle::topLeading:
        return "topLeading";
    case AnnotationResizeHandle::topTrailing:
        return "topTrailing";
    case AnnotationResizeHandle::bottomLeading:
        return "bottomLeading";
    case AnnotationResizeHandle::bottomTrailing:
        return "bottomTrailing";
    case AnnotationResizeHandle::top:
        return "top";
    case AnnotationResizeHandle::bottom:
        return "bottom";
    case AnnotationResizeHandle::leading:
        return "leading";
    case AnnotationResizeHandle::trailing:
        return "trailing";
    case AnnotationResizeHandle::startPoint:
        return "startPoint";
    case AnnotationResizeHandle::endPoint:
        return "endPoint";
    }
    // Reached only by a value that is none of the enum's cases; it keeps the function from ending
    // without a result.
    return "topLeading";
}

std::optional<AnnotationResizeHandle> annotationResizeHandleFromRawValue(std::string_view raw) {
    // Only handles listed in the array are offered to the lookup, so a new one has to be added
    // there as well as to the switch.
    return caseFromRawValue(allAnnotationResizeHandles, raw);
}

} // namespace tandle
