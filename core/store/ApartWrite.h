#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>

namespace tandle {

// A write handed to a background thread that the main thread may still take back: until the
// background task begins it, the end of the program writes it itself instead; once begun, that
// end waits for it. Any thread.
class ApartWrite {
public:
    // The background task may write; false when the write was taken back first.
    bool begin() {
        std::lock_guard lock(mutex_);
        if (state_ != State::waiting)
            return false;
        state_ = State::running;
        return true;
    }
    void end(bool written) {
        {
            std::lock_guard lock(mutex_);
            written_ = written;
            state_ = State::ended;
        }
        ended_.notify_all();
    }
    // Takes the write back when it has not begun (nothing), else waits for its end and tells
    // whether it was written.
    std::optional<bool> takeBackOrWait() {
        std::unique_lock lock(mutex_);
        if (state_ == State::waiting) {
            state_ = State::takenBack;
            return std::nullopt;
        }
        ended_.wait(lock, [this] { return state_ == State::ended; });
        return written_;
    }

private:
    enum class State { waiting, running, ended, takenBack };
    std::mutex mutex_;
    std::condition_variable ended_;
    State state_ = State::waiting;
    bool written_ = false;
};

} // namespace tandle
