#pragma once

#include "core/storage/BackgroundConnection.h"

#include <filesystem>

struct sqlite3;

namespace tandle {

enum class IntegrityResult {
    passed,
    damaged,
    undecided, // could not be read to the end (locked, no permission, cancelled)
};

// SQLite's quick_check on a connection: damaged when it reports a fault or the file cannot be
// read as a database; a lock or a missing permission says nothing of the file's health.
IntegrityResult quickCheck(sqlite3* db);

// One integrity check of the history file on a read-only connection of its own, for a
// background thread while the program's own connection keeps working (the log lets a reader see
// one consistent state). cancel() stops it and waits until its connection is closed, so the
// file is left alone once the program has closed its own.
class IntegrityCheck {
public:
    // A pinned file is checked only while its path names it (PinnedFile).
    explicit IntegrityCheck(PinnedFile file) : connection_(std::move(file)) {}
    IntegrityCheck(const IntegrityCheck&) = delete;
    IntegrityCheck& operator=(const IntegrityCheck&) = delete;

    // Runs the check once; undecided when it was cancelled before or during it.
    IntegrityResult run();
    void cancel() { connection_.cancel(); }

private:
    BackgroundConnection connection_;
};

} // namespace tandle
