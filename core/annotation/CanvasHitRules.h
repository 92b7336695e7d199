#pragma once

#include "core/annotation/AnnotationElement.h"
#include "core/support/Geometry.h"
#include "core/support/Uuid.h"

#include <functional>
#include <set>
#include <vector>

// Which element the pointer lands on, by the three rules of the annotation canvas.
namespace tandle::CanvasHitRules {

// Distance within which a handle of the single selected element is caught.
inline constexpr double handleRadius = 14;
inline constexpr double cropCornerRadius = 14;
inline constexpr double cropEdgeTolerance = 8;
// How near its outline a hollow rectangle or oval must be hit.
inline constexpr double outlineTolerance = 8;
inline constexpr double hitTolerance = 6;

enum class Rule {
    // Clicks and pointer shapes: hollow, unselected rectangles and ovals only near the outline.
    clickOrHover,
    // Choosing a drag's mode: every hollow rectangle or oval only near the outline.
    dragStart,
    // Text-tool clicks and additive presses on selected elements: the plain hit test.
    plain
};

bool hits(Rule rule, const AnnotationElement& element, Point p, bool isSelected);

// The last element of `elements` (the one drawn on top) that the rule hits, or null. When
// `only` is given, elements that it rejects are not considered.
const AnnotationElement* topmost(Rule rule, const std::vector<AnnotationElement>& elements,
                                 const std::set<Uuid>& selection, Point p,
                                 const std::function<bool(const AnnotationElement&)>& only = {});

} // namespace tandle::CanvasHitRules
