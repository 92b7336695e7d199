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
    // unprotected: only rows copied before this date (seconds since 1970), for the clean-up.
    std::optional<double> olderThan;

    static ClearSelection everything() { return {}; }
    static ClearSelection unprotected() { return {Kind::unprotected, std::nullopt, std::nullopt}; }
    static ClearSelection source(std::optional<std::string> bundleID) {
        return {Kind::source, std::move(bundleID), std::nullopt};
    }
    static ClearSelection unprotectedBefore(double date) {
        return {Kind::unprotected, std::nullopt, date};
    }

    // Whether the clear takes a row in this state.
    template <typename Row> bool takes(const Row& row) const {
        switch (kind) {
        case Kind::everything:
            return true;
        case Kind::unprotected:
            return !row.isFavorite && !row.folderID &&
                   (!olderThan || row.createdAt.secondsSince1970 < *olderThan);
        case Kind::source:
            return row.sourceBundleID == sourceBundleID;
        }
        return false;
    }
};

} // namespace tandle
