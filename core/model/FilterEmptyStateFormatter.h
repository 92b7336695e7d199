#pragma once

#include "core/model/ItemCategory.h"

#include <optional>
#include <string>

namespace tandle {

// Words the sentence shown when a filtered history list is empty.
struct FilterEmptyStateFormatter {
    // A given tag name, even a blank one, hides the folder name.
    static std::string message(ItemCategory category, const std::optional<std::string>& folderName,
                               const std::optional<std::string>& tagName,
                               const std::optional<std::string>& appName);
};

} // namespace tandle
