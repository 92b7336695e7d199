#pragma once

#include "core/support/Executor.h"

#include <functional>
#include <memory>
#include <utility>

namespace tandle {

// A repeating timer on the executor's main queue. Stopping it, or destroying it, cancels the
// coming firings; it may be stopped from inside its own firing.
class RepeatingTimer {
public:
    explicit RepeatingTimer(Executor& executor) : executor_(executor) {}
    ~RepeatingTimer() { stop(); }
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // Replaces a running schedule.
    void start(double intervalSeconds, std::function<void()> fire) {
        stop();
        state_ = std::make_shared<State>(State{intervalSeconds, std::move(fire), true});
        schedule(executor_, state_);
    }
    void stop() {
        if (state_)
            state_->running = false;
        state_.reset();
    }
    bool isRunning() const { return state_ != nullptr; }

private:
    struct State {
        double interval;
        std::function<void()> fire;
        bool running;
    };

    static void schedule(Executor& executor, const std::shared_ptr<State>& state) {
        std::weak_ptr<State> weak = state;
        executor.postMainAfter(state->interval, [&executor, weak] {
            auto s = weak.lock();
            if (!s || !s->running)
                return;
            s->fire();
            if (s->running)
                schedule(executor, s);
        });
    }

    Executor& executor_;
    std::shared_ptr<State> state_;
};

} // namespace tandle
