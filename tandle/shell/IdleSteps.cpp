/*
 * Runs queued steps one per event-loop turn by chaining zero-delay timers.
 */
#include "tandle/shell/IdleSteps.h"

#include <QTimer>

namespace tandle {

IdleSteps::IdleSteps(std::vector<std::function<void()>> steps, std::function<bool()> wanted)
    : steps_(std::move(steps)), wanted_(std::move(wanted)) {}

void IdleSteps::start() {
    if (running_)
        return;
    running_ = true;
    next_ = 0;
    QTimer::singleShot(0, this, [this] { runNext(); });
}

void IdleSteps::runNext() {
    if (next_ >= steps_.size() || (wanted_ && !wanted_())) {
        running_ = false;
        return;
    }
    // The index moves on before the call, so a step asking done() finds itself counted.
    steps_[next_++]();
    QTimer::singleShot(0, this, [this] { runNext(); });
}

} // namespace tandle
