#pragma once

#include "core/model/ClipboardItem.h"
#include "core/text/DetectedColor.h"
#include "core/text/DirectAction.h"

#include <optional>
#include <vector>

namespace tandle {

// The colour of a text item's text; none for other items or a text item without text.
std::optional<DetectedColor> detectedColor(const ClipboardItem& item);
// The direct actions of a text item's text; empty for other items or a text item without text.
std::vector<DirectAction> directActions(const ClipboardItem& item);

} // namespace tandle
