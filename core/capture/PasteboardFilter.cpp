/*
 * Decides whether a copy may be recorded, by its types, its source application and a pause time,
 * and reads the user's excluded identifiers from stored JSON. These checks do not call one
 * another, so a caller has to combine them. isExcluded consults the built-in identifiers beside
 * the user's set, so they apply even when the stored list lacks them.
 */
#include "core/capture/PasteboardFilter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tandle::PasteboardFilter {

namespace {

std::optional<std::unordered_set<std::string>> decodePlainIdentifiers(std::string_view json) {
    const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array()) {
        return std::nullopt;
    }
    std::unordered_set<std::string> ids;
    for (const auto& element : parsed) {
        // One entry that is not a string rejects the whole list, not just that entry.
        if (!element.is_string()) {
            return std::nullopt;
        }
        ids.insert(element.get<std::string>());
    }
    return ids;
}

} // namespace

const std::vector<ExcludedApp>& builtInExcludedApps() {
    // Built on the first call and kept until the program ends, so the returned reference can be
    // held.
    static const std::vector<ExcludedApp> apps{
        {"org.gnome.seahorse.Application", "Passwords and Keys"},
        {"org.kde.kwalletmanager5", "KWalletManager"},
        {"org.keepassxc.KeePassXC", "KeePassXC"},
    };
    return apps;
}

const std::unordered_set<std::string>& builtInExcludedBundleIDs() {
    static const std::unordered_set<std::string> ids = [] {
        // The two system password applications of the original platform stay built in, hidden:
        // a list stored with them reads as before, and they are never written back.
        std::unordered_set<std::string> set{"com.apple.keychainaccess", "com.apple.Passwords"};
        // Taking the identifiers from the visible list keeps the two in step: an application added
        // there is excluded as well.
        for (const ExcludedApp& app : builtInExcludedApps()) {
            set.insert(app.bundleIdentifier);
        }
        return set;
    }();
    return ids;
}

bool shouldRecord(const std::vector<std::string>& types) {
    // none_of is true for an empty range, so without this test a copy that offers no types would
    // be recorded.
    if (types.empty()) {
        return false;
    }
    return std::none_of(types.begin(), types.end(), [](const std::string& type) {
        return std::find(markerTypes.begin(), markerTypes.end(), type) != markerTypes.end();
    });
}

bool isExcluded(const std::optional<std::string>& bundleIdentifier,
                const std::unordered_set<std::string>& userExcludedBundleIDs) {
    if (!bundleIdentifier) {
        return false;
    }
    return builtInExcludedBundleIDs().contains(*bundleIdentifier) ||
           userExcludedBundleIDs.contains(*bundleIdentifier);
}

std::unordered_set<std::string> decodeExcludedBundleIDs(const std::optional<std::string>& stored) {
    if (!stored) {
        return {};
    }
    if (auto apps = decodeExcludedApps(*stored)) {
        std::unordered_set<std::string> ids;
        for (ExcludedApp& app : *apps) {
            // Entries that share an identifier collapse into one here, and their names are
            // dropped.
            ids.insert(std::move(app.bundleIdentifier));
        }
        return ids;
    }
    // Text that neither form can read gives an empty set, which leaves isExcluded with the
    // built-in identifiers alone.
    return decodePlainIdentifiers(*stored).value_or(std::unordered_set<std::string>{});
}

bool isRecordingPaused(const std::optional<Date>& pauseRecordingUntil, Date now) {
    // The end is exclusive: at exactly the stored time recording is no longer paused.
    return pauseRecordingUntil && now < *pauseRecordingUntil;
}

std::string defaultExcludedAppsJSON() {
    // Only the visible built-in applications are written, not the two hidden identifiers.
    return encodeExcludedApps(builtInExcludedApps()).value_or("[]");
}

} // namespace tandle::PasteboardFilter
