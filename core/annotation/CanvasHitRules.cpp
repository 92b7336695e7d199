/*
 * Finds the annotation element under the pointer: topmost walks the list from its end and asks
 * hits about each element, and hits chooses between the outline test and the full one by rule,
 * tool, fill and selection.
 */
#include "core/annotation/CanvasHitRules.h"

#include "core/annotation/AnnotationGeometry.h"

namespace tandle::CanvasHitRules {

bool hits(Rule rule, const AnnotationElement& element, Point p, bool isSelected) {
    const bool hollow =
        (element.tool == AnnotationTool::rectangle || element.tool == AnnotationTool::oval) &&
        !element.filled;
    // Selection matters only to clickOrHover: a selected hollow oval gets the full test there, but
    // still the outline test at dragStart.
    const bool outline = (rule == Rule::clickOrHover && hollow && !isSelected) ||
                         (rule == Rule::dragStart && hollow);
    if (outline)
        return AnnotationGeometry::hitTestOutline(element, p, outlineTolerance);
    return AnnotationGeometry::hitTest(element, p, hitTolerance);
}

const AnnotationElement* topmost(Rule rule, const std::vector<AnnotationElement>& elements,
                                 const std::set<Uuid>& selection, Point p,
                                 const std::function<bool(const AnnotationElement&)>& only) {
    // The result points into `elements`, so it holds only until that vector changes.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if ((!only || only(*it)) && hits(rule, *it, p, selection.contains(it->id)))
            return &*it;
    return nullptr;
}

} // namespace tandle::CanvasHitRules
