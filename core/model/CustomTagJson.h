#pragma once

#include "core/model/CustomTag.h"
#include "core/model/DecodeResult.h"

#include <nlohmann/json.hpp>

namespace tandle {

// {"id", "name", "createdAt"}, in the same forms as a history record's fields.
nlohmann::json encodeJson(const CustomTag& tag);
// All three keys are required; unknown keys are ignored.
DecodeResult<CustomTag> decodeCustomTag(const nlohmann::json& object);

} // namespace tandle
