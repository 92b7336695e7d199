#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tandle {

// Why a file at the history path could not serve as the history.
enum class HistoryFileProblem {
    notADatabase, // random bytes, a truncated header
    foreign,      // another application's SQLite database
    damaged,      // a history of ours that fails its integrity check
    replaced,     // a history that passes, put in the place of the one open (which was kept)
    // Another file put in the place of the one open, which could not be copied to keep it (no
    // room): the history stays open, that file untouched, and keeping it is tried again.
    replacedNotKept,
};

// What the opening did with such a file: it was moved aside unchanged (to `setAsidePath`,
// absent when even that failed and the file was left alone) and a new history started.
struct HistoryRecovery {
    HistoryFileProblem problem = HistoryFileProblem::notADatabase;
    std::optional<std::filesystem::path> setAsidePath;
    // Items carried from a damaged history into the new one.
    std::int64_t savedItems = 0;
    // replacedNotKept: the disk had no room for the copy.
    bool noRoom = false;
};

} // namespace tandle
