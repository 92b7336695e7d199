#pragma once

#include "core/annotation/AnnotationElement.h"
#include "core/model/DecodeResult.h"

#include <nlohmann/json.hpp>

namespace tandle {

// One object keyed by the field names: the id as canonical UUID text, the tool as its raw value,
// a point as [x, y], `points` as an array of such pairs, `strokeWidth` a number, `filled` a
// Boolean, `stepNumber` an integer.
nlohmann::json encodeJson(const AnnotationElement& element);
// Strict: every key is required; a null, a value of another type or an unknown tool name fails
// the whole element. Keys the record does not know are ignored.
DecodeResult<AnnotationElement> decodeAnnotationElement(const nlohmann::json& object);

} // namespace tandle
