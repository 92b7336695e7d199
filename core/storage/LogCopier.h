#pragma once

#include "core/storage/BackgroundConnection.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

namespace tandle {

// Copies the history file's log into the file on a background thread, with a connection of its
// own, while the writer goes on writing: after a copy of tens of megabytes the log holds as many,
// and copying them takes a good part of a second that no change should wait for. Passive: it
// waits for no reader, and copies what no reader still needs.
class LogCopier {
public:
    // Made once the writer's connection has opened `file`: the copy is for that file alone.
    explicit LogCopier(std::filesystem::path file);
    LogCopier(const LogCopier&) = delete;
    LogCopier& operator=(const LogCopier&) = delete;

    // The frames in the log after the writer's last commit, as its commits note them; cleared
    // once a copy has taken them all.
    std::atomic<int>& frames() { return frames_; }
    // Takes a copy on: false when one is under way (or the copier is cancelled).
    bool begin();
    // The copy begun, on the background thread.
    void run();
    // A copy is under way.
    bool running() const { return running_.load(); }
    // Waits for a copy under way; none runs afterwards.
    void cancel() { connection_.cancel(); }

private:
    std::filesystem::path file_;
    // The device and inode `file_` named when the writer opened it: another file renamed over
    // it later is not this log's (copying into it would leave the writer's file without them).
    std::optional<std::pair<std::uint64_t, std::uint64_t>> opened_;
    BackgroundConnection connection_;
    std::atomic<int> frames_ = 0;
    std::atomic<bool> running_ = false;
};

} // namespace tandle
