#pragma once

#include "core/storage/BackgroundConnection.h"

#include <cstdint>
#include <filesystem>

namespace tandle {

// Indexes the rows the search index lists (see SearchIndex.h) on a connection of its own, for a
// background thread while the program's own connection keeps reading and writing: a part of
// `chunkRows` rows, or of as much text as the program indexes at once (at least one row), per
// transaction, so that a write of the program waits at most for one part.
// Rows changed meanwhile are listed again by the triggers and indexed before it ends. cancel()
// stops it between two parts and waits until its connection is closed.
class SearchIndexBuild {
public:
    static constexpr std::int64_t chunkRows = 1000;

    explicit SearchIndexBuild(std::filesystem::path file) : connection_(std::move(file)) {}
    SearchIndexBuild(const SearchIndexBuild&) = delete;
    SearchIndexBuild& operator=(const SearchIndexBuild&) = delete;

    // Runs once; true when the list was found empty at its end (the index is complete).
    bool run();
    void cancel() { connection_.cancel(); }

private:
    BackgroundConnection connection_;
};

} // namespace tandle
