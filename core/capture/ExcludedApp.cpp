/*
 * Converts lists of excluded applications to and from JSON text and supplies the hash that matches
 * their equality. Writing and reading share the same two key constants, and both report text they
 * cannot handle as an empty optional instead of an exception.
 */
#include "core/capture/ExcludedApp.h"

#include <nlohmann/json.hpp>

namespace tandle {

namespace {

constexpr const char* bundleIdentifierKey = "bundleIdentifier";
constexpr const char* nameKey = "name";

// A missing key and a value of another type give the same empty result, so the caller needs only
// one test.
std::optional<std::string> stringMember(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

} // namespace

std::optional<std::string> encodeExcludedApps(const std::vector<ExcludedApp>& apps) {
    auto array = nlohmann::json::array();
    for (const ExcludedApp& app : apps) {
        array.push_back({{bundleIdentifierKey, app.bundleIdentifier}, {nameKey, app.name}});
    }
    // The strings are checked for valid UTF-8 when dumped, not when added to the array, so the try
    // belongs here.
    try {
        return array.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // a string that is not UTF-8
    }
}

std::optional<std::vector<ExcludedApp>> decodeExcludedApps(std::string_view json) {
    // With exceptions off, a syntax error yields a discarded value, which is not an array, so the
    // check below covers it too.
    const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array()) {
        return std::nullopt;
    }
    std::vector<ExcludedApp> apps;
    apps.reserve(parsed.size());
    for (const auto& element : parsed) {
        if (!element.is_object()) {
            return std::nullopt;
        }
        auto bundleIdentifier = stringMember(element, bundleIdentifierKey);
        auto name = stringMember(element, nameKey);
        if (!bundleIdentifier || !name) {
            return std::nullopt;
        }
        apps.push_back({std::move(*bundleIdentifier), std::move(*name)});
    }
    return apps;
}

} // namespace tandle

std::size_t
std::hash<tandle::ExcludedApp>::operator()(const tandle::ExcludedApp& app) const noexcept {
    const std::size_t a = std::hash<std::string>{}(app.bundleIdentifier);
    const std::size_t b = std::hash<std::string>{}(app.name);
    // Equality compares both members, so both enter the hash; the shifts make the mix depend on
    // which is which.
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}
