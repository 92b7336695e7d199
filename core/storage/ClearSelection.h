#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tandle {

// The rows a clear takes, judged by each row's state when the statement runs (a row starred or
// tagged a moment ago is protected, whatever an earlier read of it said).
struct ClearSelection {
    enum class Kind {
        everything,
        unprotected, // neither a favourite nor tagged
        source,      // copied from one application
    };
    Kind kind = Kind::everything;
    // source: the application's bundle identifier; absent means rows without a source.
    std::optional<std::string> sourceBundleID;

    static ClearSelection everything() { return {}; }
    static ClearSelection unprotected() { return {Kind::unprotected, std::nullopt}; }
    static ClearSelection source(std::optional<std::string> bundleID) {
        return {Kind::source, std::move(bundleID)};
    }
};

} // namespace tandle
