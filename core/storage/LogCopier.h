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
    int frames() const { return static_cast<int>(noted_.load() & framesMask); }
    // On the writer's thread, after each of its commits: the frames the log holds now.
    void noteCommit(int frames);
    // On the writer's thread: its own copy took every frame.
    void copiedOnWriter();
    // Takes a copy on: false when one is under way (or the copier is cancelled). The copy clears
    // the frames only if the writer commits nothing from here until it ends: frames committed
    // meanwhile may have come after what it took.
    bool begin();
    // The copy begun, on the background thread.
    void run();
    // A copy is under way.
    bool running() const { return running_.load(); }
    // The last copy could not take every frame (a reader still needed some) or could not run.
    // Cleared by a copy that takes them all.
    bool heldBack() const { return heldBack_.load(); }
    // Waits for a copy under way; none runs afterwards.
    void cancel() { connection_.cancel(); }

private:
    std::filesystem::path file_;
    // The device and inode `file_` named when the writer opened it: another file renamed over
    // it later is not this log's (copying into it would leave the writer's file without them).
    std::optional<std::pair<std::uint64_t, std::uint64_t>> opened_;
    static constexpr std::uint64_t framesMask = 0xffff'ffffu;
    BackgroundConnection connection_;
    // The writer's commits so far (high half) and the frames its last one left (low half), in
    // one word, so that a copy clears the frames only while no commit came after it began.
    std::atomic<std::uint64_t> noted_ = 0;
    std::uint64_t atBegin_ = 0;
    std::atomic<bool> running_ = false;
    std::atomic<bool> heldBack_ = false;
};

} // namespace tandle
