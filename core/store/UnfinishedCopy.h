#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace tandle {

// What the end of the program cut short: a copy of many files (how many of its files were saved,
// of how many), and the changes the writer could not write within the end's budget. Kept beside
// the history file until the next start has told the user of it.
struct UnfinishedCopy {
    std::size_t saved = 0;
    std::size_t files = 0;
    std::size_t changes = 0; // changes not written
    // Changes not written because the history couldn't be saved at all (it was told so): lost.
    std::size_t lost = 0;

    // "<history file>.unfinished-copy".
    static std::filesystem::path pathBeside(const std::filesystem::path& historyFile);
    // Nothing when there is none or it cannot be read whole.
    static std::optional<UnfinishedCopy> read(const std::filesystem::path& path);
    // Replaced whole in one rename; false when it cannot be written.
    bool write(const std::filesystem::path& path) const;

    friend bool operator==(const UnfinishedCopy&, const UnfinishedCopy&) = default;
};

} // namespace tandle
