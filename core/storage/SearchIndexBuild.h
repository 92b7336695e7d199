#pragma once

#include "core/storage/BackgroundConnection.h"
#include "core/storage/ForegroundWrites.h"
#include "core/storage/SearchIndexCheck.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace tandle {

// Indexes the rows the search index lists (see SearchIndex.h) on a connection of its own, for a
// background thread while the program's own connection keeps reading and writing. Each
// transaction indexes small parts (stepRows rows, or stepBytes of text, at least one row) until
// it has run for transactionTime, and ends sooner when a write of the program waits for the file
// (ForegroundWrites); the program's write goes before the next. Its connection copies the log
// into the file at its commits meanwhile, the program's does not. Rows changed meanwhile are
// listed again by the triggers and indexed before it ends. cancel() stops it between two parts
// and waits until its connection is closed.
//
// Given a check, it first compares the index with every row (SearchIndexCheck.h); an index
// found not to describe them is made anew, and the build fills it. It then completes only once
// the index describes every row.
class SearchIndexBuild {
public:
    static constexpr std::int64_t stepRows = 50;
    static constexpr std::int64_t stepBytes = 32 * 1024;
    // Of long values' pieces, which cost a walk through the value's pages up to them (ListedPart).
    static constexpr std::int64_t stepPieceBytes = 128 * 1024;
    static constexpr auto transactionTime = std::chrono::milliseconds(25);

    SearchIndexBuild(std::filesystem::path file, std::shared_ptr<ForegroundWrites> writes,
                     std::unique_ptr<SearchIndexCheck> check = nullptr)
        : connection_(std::move(file)), writes_(std::move(writes)), check_(std::move(check)) {}
    SearchIndexBuild(const SearchIndexBuild&) = delete;
    SearchIndexBuild& operator=(const SearchIndexBuild&) = delete;

    // Runs once; true when the list was found empty at its end (the index is complete).
    bool run();
    void cancel();
    // It began with a check (which the index passed, or it was made anew) and completed.
    bool checked() const { return check_ != nullptr; }

private:
    BackgroundConnection connection_;
    std::shared_ptr<ForegroundWrites> writes_;
    std::unique_ptr<SearchIndexCheck> check_;
};

} // namespace tandle
