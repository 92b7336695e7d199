/*
 * Queues main, background and delayed tasks separately and runs them on the calling thread when
 * asked. Delayed tasks sit in a multimap keyed by due time, and tasks due at the same moment keep
 * their posting order. Each task leaves its queue before it is called, so it may post more work.
 */
#include "core/support/ManualExecutor.h"

#include "core/support/Clock.h"

#include <utility>

namespace tandle {

void ManualExecutor::postMain(std::function<void()> task) {
    main_.push_back(std::move(task));
}

void ManualExecutor::postMainAfter(double delaySeconds, std::function<void()> task) {
    // A zero or negative delay is due at now_, yet still waits for an advance; advance(0) is
    // enough to run it.
    delayed_.emplace(now_ + (delaySeconds > 0 ? delaySeconds : 0), std::move(task));
}

void ManualExecutor::runInBackground(TaskPriority, std::function<void()> task) {
    background_.push_back(std::move(task));
}

void ManualExecutor::runForAnswer(TaskPriority, std::string, std::function<void()> task) {
    background_.push_back([this, task = std::move(task)] {
        // The question is asked when the task's turn comes, not when it is posted. A dropped task
        // still counts in what runBackground returns.
        if (!isEnding())
            task();
    });
}

std::size_t ManualExecutor::runMain() {
    std::size_t n = 0;
    while (!main_.empty()) {
        auto task = std::move(main_.front());
        main_.pop_front();
        task();
        ++n;
    }
    return n;
}

bool ManualExecutor::runOneMain() {
    if (main_.empty())
        return false;
    auto task = std::move(main_.front());
    main_.pop_front();
    task();
    return true;
}

std::size_t ManualExecutor::runBackground() {
    std::size_t n = 0;
    while (!background_.empty()) {
        auto task = std::move(background_.front());
        background_.pop_front();
        task();
        ++n;
    }
    return n;
}

bool ManualExecutor::runNewestBackground() {
    if (background_.empty())
        return false;
    auto task = std::move(background_.back());
    background_.pop_back();
    task();
    return true;
}

std::size_t ManualExecutor::drain() {
    std::size_t total = 0;
    for (;;) {
        std::size_t n = runBackground() + runMain();
        if (n == 0)
            return total;
        total += n;
    }
}

void ManualExecutor::advance(double seconds) {
    advance(seconds, true);
}

void ManualExecutor::advanceMain(double seconds) {
    advance(seconds, false);
}

void ManualExecutor::advance(double seconds, bool background) {
    const double target = now_ + seconds;
    const auto settle = [this, background] {
        if (background)
            drain();
        else
            runMain();
    };
    // Work already queued runs first, at the old time, so delays it posts count from there and may
    // fall due within this same advance.
    settle();
    // The map is looked up afresh each round because tasks may add to it. From now_ 0, advance(10)
    // with a task that reposts itself every 4 seconds runs it at 4 and 8, then leaves it waiting
    // for 12.
    while (!delayed_.empty() && delayed_.begin()->first <= target) {
        auto it = delayed_.begin();
        double due = it->first;
        auto task = std::move(it->second);
        delayed_.erase(it);
        if (clock_ && due > now_)
            clock_->advance(due - now_);
        now_ = due > now_ ? due : now_;
        task();
        settle();
    }
    if (clock_ && target > now_)
        clock_->advance(target - now_);
    now_ = target;
}

} // namespace tandle
