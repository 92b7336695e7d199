#pragma once

#include "core/annotation/AnnotationElement.h"
#include "core/support/Geometry.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tandle {

// The unit of undo and redo: a full copy of the document's marks, crop state and selection. Tool,
// colour, stroke width, text editing and the flash flags are never part of it.
struct AnnotationDocumentSnapshot {
    std::vector<AnnotationElement> elements;
    std::optional<Rect> cropRect;
    std::int64_t cropVersion = 0;
    std::set<Uuid> selectedElementIds;

    friend bool operator==(const AnnotationDocumentSnapshot&,
                           const AnnotationDocumentSnapshot&) = default;
};

} // namespace tandle
