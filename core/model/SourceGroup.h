#pragma once

#include "core/model/ClipboardItem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandle {

// The history items copied from one application, in the order the store gives them.
struct SourceGroup {
    // The group of items recorded without a source application.
    static constexpr std::string_view unknownID = "__unknown__";
    static constexpr std::string_view unknownName = "Unknown";

    std::string id;                      // the source bundle identifier, or unknownID
    std::optional<std::string> bundleID; // absent for the unknown group
    std::string name;                    // the first item's sourceAppName, or unknownName
    std::vector<ClipboardItem> items;

    friend bool operator==(const SourceGroup&, const SourceGroup&) = default;
};

} // namespace tandle
