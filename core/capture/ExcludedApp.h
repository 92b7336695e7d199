#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandle {

// One application whose copies are never recorded. Stored in "excludedAppsJSON" as
// {"bundleIdentifier": ..., "name": ...}.
struct ExcludedApp {
    std::string bundleIdentifier;
    std::string name;

    friend bool operator==(const ExcludedApp&, const ExcludedApp&) = default;
};

// A compact JSON array of objects, in list order. None when a field is not valid UTF-8.
std::optional<std::string> encodeExcludedApps(const std::vector<ExcludedApp>& apps);
// The stored array of objects, each needing both string members. None for anything else,
// including one object that lacks a member: the whole list is then unreadable.
std::optional<std::vector<ExcludedApp>> decodeExcludedApps(std::string_view json);

} // namespace tandle

template <> struct std::hash<tandle::ExcludedApp> {
    std::size_t operator()(const tandle::ExcludedApp& app) const noexcept;
};
