#pragma once

#include <memory>
#include <mutex>

namespace tandle {

// Lets background work reach an object only while that object lives: its end waits for work
// inside the gate to finish, and work that comes later finds the gate shut and does nothing.
class BackgroundGate {
    struct State {
        std::mutex mutex;
        bool open = true;
    };

public:
    // What a background task holds instead of the object itself.
    class Pass {
    public:
        // Runs `work` while the gate is open; false, without running it, once it is shut.
        template <typename Work> bool enter(Work&& work) const {
            std::lock_guard lock(state_->mutex);
            if (!state_->open)
                return false;
            work();
            return true;
        }

    private:
        friend class BackgroundGate;
        explicit Pass(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    BackgroundGate() = default;
    BackgroundGate(const BackgroundGate&) = delete;
    BackgroundGate& operator=(const BackgroundGate&) = delete;
    ~BackgroundGate() {
        std::lock_guard lock(state_->mutex);
        state_->open = false;
    }

    Pass pass() const { return Pass(state_); }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace tandle
