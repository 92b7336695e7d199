/*
 * Reads the stored exclusion list and computes the text an edit should store. decode tries the
 * object form, then the plain identifiers, and drops built-in entries from either. adding and
 * removing change a copy and return its text through encode, so this list stays as it was and the
 * new text must be decoded to see the edit.
 */
#include "core/capture/ExcludedAppsList.h"

#include "core/capture/PasteboardFilter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tandle {

namespace {

bool isBuiltIn(const std::string& bundleIdentifier) {
    return PasteboardFilter::builtInExcludedBundleIDs().contains(bundleIdentifier);
}

std::vector<ExcludedApp> withoutBuiltIns(std::vector<ExcludedApp> apps) {
    std::erase_if(apps, [](const ExcludedApp& app) { return isBuiltIn(app.bundleIdentifier); });
    return apps;
}

// The older stored form: an array of identifiers only.
std::optional<std::vector<ExcludedApp>> decodePlainIdentifiers(std::string_view json) {
    const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array())
        return std::nullopt;
    std::vector<ExcludedApp> apps;
    for (const auto& element : parsed) {
        if (!element.is_string())
            return std::nullopt;
        const auto id = element.get<std::string>();
        apps.push_back({id, id});
    }
    return apps;
}

} // namespace

ExcludedAppsList ExcludedAppsList::decode(const std::optional<std::string>& stored) {
    if (!stored)
        return {};
    // An empty array would satisfy both decoders; it counts as objects because this one is tried
    // first.
    if (auto apps = decodeExcludedApps(*stored))
        return {Form::objects, withoutBuiltIns(std::move(*apps))};
    if (auto apps = decodePlainIdentifiers(*stored))
        return {Form::plainIdentifiers, withoutBuiltIns(std::move(*apps))};
    // The list is empty here as well, so only the form tells an unreadable value from one with no
    // entries.
    return {Form::unreadable, {}};
}

std::optional<std::string> ExcludedAppsList::encode(const std::vector<ExcludedApp>& apps) {
    // The caller's list need not have come from decode, so the built-in entries are filtered out
    // again.
    return encodeExcludedApps(withoutBuiltIns(apps));
}

bool ExcludedAppsList::contains(std::string_view bundleIdentifier) const {
    return std::any_of(apps.begin(), apps.end(), [&](const ExcludedApp& app) {
        return app.bundleIdentifier == bundleIdentifier;
    });
}

std::optional<std::string> ExcludedAppsList::adding(const std::string& bundleIdentifier,
                                                    const std::string& name) const {
    if (!isEditable() || isBuiltIn(bundleIdentifier) || contains(bundleIdentifier))
        return std::nullopt;
    std::vector<ExcludedApp> next = apps;
    next.push_back({bundleIdentifier, name});
    // None from here means a text that is not UTF-8, which the caller cannot tell from the
    // refusals above.
    return encode(next);
}

std::optional<std::string> ExcludedAppsList::removing(const std::string& bundleIdentifier) const {
    if (!isEditable())
        return std::nullopt;
    std::vector<ExcludedApp> next = apps;
    std::erase_if(next,
                  [&](const ExcludedApp& app) { return app.bundleIdentifier == bundleIdentifier; });
    // Removing the last entry gives the text "[]" rather than none, so the caller still has
    // something to store.
    return encode(next);
}

} // namespace tandle
