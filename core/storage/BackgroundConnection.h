#pragma once

#include "core/storage/PinnedFile.h"

#include <condition_variable>
#include <mutex>

struct sqlite3;

namespace tandle {

// A connection of its own to the history file, for one task on a background thread while the
// program's own connection keeps working. Another thread may cancel the task: cancel()
// interrupts a running statement and waits until the connection is closed, so the file is left
// alone once the program has closed its own.
class BackgroundConnection {
public:
    explicit BackgroundConnection(PinnedFile file) : file_(std::move(file)) {}
    BackgroundConnection(const BackgroundConnection&) = delete;
    BackgroundConnection& operator=(const BackgroundConnection&) = delete;

    // The file opened with `flags`; null when the task was cancelled first, the connection is
    // already open, the file cannot be opened or the path names another than the pinned one.
    sqlite3* open(int flags);
    // Closes what open() gave; true when the task was cancelled meanwhile.
    bool close();
    bool cancelled();
    void cancel();

private:
    PinnedFile file_;
    std::mutex mutex_;
    std::condition_variable closed_;
    sqlite3* connection_ = nullptr;
    bool cancelled_ = false;
};

} // namespace tandle
