#pragma once

#include "tandle/system/PasteboardPreview.h"

#include <QString>

#include <optional>

namespace tandle {

namespace status_title {

// The short text beside (here: on hover over) the status icon, or nothing: shown only when
// "showPasteboardText" is on.
std::optional<QString> text(const PasteboardPreview& preview, bool showPasteboardText);

} // namespace status_title

} // namespace tandle
