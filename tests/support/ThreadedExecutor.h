#pragma once

#include "core/support/Executor.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tandle::test {

// An Executor on real threads, for tests and benchmarks that run the core as the program does:
// background tasks on a few threads of their own, the history writer's turns on a thread of its
// own, and delayed tasks once their time has passed on the monotonic clock. Main tasks run only
// on the thread that calls runMain* (the test's own, standing for the program's main thread), so
// a test still decides when the main queue turns. Posting is safe from any thread.
class ThreadedExecutor final : public Executor {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit ThreadedExecutor(std::size_t backgroundThreads = 3);
    // Ends the threads once their current task has run; tasks still queued never run. Whatever
    // posts here (a store) must be gone first.
    ~ThreadedExecutor() override;
    ThreadedExecutor(const ThreadedExecutor&) = delete;
    ThreadedExecutor& operator=(const ThreadedExecutor&) = delete;

    void postMain(std::function<void()> task) override;
    void postMainAfter(double delaySeconds, std::function<void()> task) override;
    void runInBackground(TaskPriority priority, std::function<void()> task) override;
    void runOnWriter(std::function<void()> task) override;

    // Runs main tasks as they come (delayed ones once due) until `done` holds; `done` is asked on
    // this thread before and after each task, and at least every few milliseconds meanwhile.
    // False when `timeout` passes first.
    bool runMainUntil(const std::function<bool()>& done, Duration timeout);
    // Runs main tasks as they come for `duration`.
    void runMainFor(Duration duration);
    // Runs the main tasks queued (or due) now, and those they post; returns how many ran.
    std::size_t runMainPending();
    // Waits until every background and writer task given so far has run, and nothing else is
    // queued there (main tasks they posted are left for runMain*).
    void waitForBackground();
    // The longest a single main task has held this thread since the last call, for benchmarks.
    Duration takeLongestMainTask();

private:
    // One queue and the threads that take from it, in order.
    struct Lane {
        std::deque<std::function<void()>> tasks;
        std::size_t running = 0;
        std::vector<std::thread> threads;
    };
    void work(Lane& lane);
    // Moves the delayed tasks that are due to the main queue, in due order. Under mutex_.
    void moveDue();
    bool takeMain(std::function<void()>& task);
    void runTimed(std::function<void()>& task);

    std::mutex mutex_;
    std::condition_variable mainWoken_;
    std::condition_variable laneWoken_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> main_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> delayed_;
    Lane background_;
    Lane writer_;
    bool stopping_ = false;
    Duration longestMainTask_{0}; // the main thread's own
};

} // namespace tandle::test
