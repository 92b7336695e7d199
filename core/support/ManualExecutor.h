#pragma once

#include "core/support/Executor.h"

#include <cstddef>
#include <deque>
#include <map>

namespace tandle {

class FakeClock;

// A deterministic executor for tests: nothing runs until the test says so, tasks run in the order
// they were posted, and delayed tasks wait for advance(). Not thread-safe: background tasks run
// on the calling thread too.
class ManualExecutor final : public Executor {
public:
    // When given, advance() moves the clock as well, so timers and clocks agree.
    explicit ManualExecutor(FakeClock* clock = nullptr) : clock_(clock) {}

    void postMain(std::function<void()> task) override;
    void postMainAfter(double delaySeconds, std::function<void()> task) override;
    void runInBackground(TaskPriority priority, std::function<void()> task) override;
    // Queued as background work; dropped when it comes to run once isEnding() holds.
    void runForAnswer(TaskPriority priority, std::string what, std::function<void()> task) override;
    bool isEnding() const override { return ending && ending(); }

    // The program's end as the test has it: asked at every isEnding(), e.g. true from the third
    // question on, to end a long read between two of its pieces. Unset, the end never begins.
    std::function<bool()> ending;

    // Runs queued main tasks (including ones they post) until the main queue is empty.
    std::size_t runMain();
    // Runs the first queued main task alone (not the ones it posts); false when none waits.
    bool runOneMain();
    // Runs queued background tasks (including ones they post) until that queue is empty.
    std::size_t runBackground();
    // Runs the background task queued last alone, before those queued earlier (a task that
    // another thread would have finished first); false when none waits.
    bool runNewestBackground();
    // Alternates both queues until neither has work; delayed tasks are not due yet.
    std::size_t drain();
    // Moves time forward, running every delayed task that falls due, in due order, and draining
    // after each.
    void advance(double seconds);
    // The same, running only the main queue after each: background work stays queued, as on a
    // worker that has not got to it yet.
    void advanceMain(double seconds);

    std::size_t pendingMain() const { return main_.size(); }
    std::size_t pendingBackground() const { return background_.size(); }
    std::size_t pendingDelayed() const { return delayed_.size(); }
    double now() const { return now_; }

private:
    void advance(double seconds, bool background);

    FakeClock* clock_;
    std::deque<std::function<void()>> main_;
    std::deque<std::function<void()>> background_;
    std::multimap<double, std::function<void()>> delayed_;
    double now_ = 0;
};

} // namespace tandle
