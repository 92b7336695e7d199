/*
 * Names the annotation tools as text, finds a tool from its name and sorts tools into groups.
 * Element JSON stores these names, so changing one makes elements saved under the old name fail to
 * decode.
 */
#include "core/annotation/AnnotationTool.h"

#include "core/model/RawValue.h"

namespace tandle {

std::string_view rawValue(AnnotationTool tool) {
    switch (tool) {
    case AnnotationTool::select:
        return "select";
    case AnnotationTool::arrow:
        return "arrow";
    case AnnotationTool::rectangle:
        return "rectangle";
    case AnnotationTool::oval:
        return "oval";
    case AnnotationTool::pixelate:
        return "pixelate";
    case AnnotationTool::blur:
        return "blur";
    case AnnotationTool::stepBadge:
        return "stepBadge";
    case AnnotationTool::text:
        return "text";
    case AnnotationTool::pen:
        return "pen";
    case AnnotationTool::highlighter:
        return "highlighter";
    case AnnotationTool::crop:
        return "crop";
    }
    // Reached only by a value outside the enum.
    return "select";
}

std::optional<AnnotationTool> annotationToolFromRawValue(std::string_view raw) {
    return caseFromRawValue(allAnnotationTools, raw);
}

bool isShape(AnnotationTool tool) {
    return tool == AnnotationTool::arrow || tool == AnnotationTool::rectangle ||
           tool == AnnotationTool::oval;
}

// Geometry treats these tools as boxes, and the redaction pass blurs whichever of them is not
// pixelate. A tool added here takes on both behaviours.
bool isRedaction(AnnotationTool tool) {
    return tool == AnnotationTool::pixelate || tool == AnnotationTool::blur;
}

} // namespace tandle
