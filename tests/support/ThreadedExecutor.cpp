/*
 * Runs tasks from queues that share one mutex: a background lane and a writer lane with threads of
 * their own, and a main queue that turns only while a caller is in a runMain* method. Delayed
 * tasks wait in a map sorted by due time, and takeMain moves them to the main queue once due.
 * Tasks run with the mutex released, so they may post more. laneWoken_ wakes the lanes' threads,
 * mainWoken_ the main loop, and idle_ whoever waits for the lanes to empty.
 */
#include "tests/support/ThreadedExecutor.h"

#include <algorithm>
#include <utility>

namespace tandle::test {

namespace {

using SteadyClock = std::chrono::steady_clock;

// How long a wait for the main queue goes before `done` is asked again: what it waits for may
// change on another thread without posting anything.
constexpr auto pollInterval = std::chrono::milliseconds(2);

} // namespace

ThreadedExecutor::ThreadedExecutor(std::size_t backgroundThreads) {
    // At least one thread, or background tasks would never run and waitForBackground would not
    // return.
    for (std::size_t i = 0; i < std::max<std::size_t>(1, backgroundThreads); ++i)
        background_.threads.emplace_back([this] { work(background_); });
    // One thread, so writer tasks run one at a time in the order they were posted.
    writer_.threads.emplace_back([this] { work(writer_); });
}

ThreadedExecutor::~ThreadedExecutor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    laneWoken_.notify_all();
    // The threads use the members of this object, so they are joined before anything is taken
    // down.
    for (auto* lane : {&background_, &writer_})
        for (auto& thread : lane->threads)
            thread.join();
    // Dropped outside the lock: a task's captures may post while they go.
    std::deque<std::function<void()>> left;
    std::multimap<SteadyClock::time_point, std::function<void()>> leftDelayed;
    {
        std::lock_guard lock(mutex_);
        left.swap(main_);
        leftDelayed.swap(delayed_);
        for (auto* lane : {&background_, &writer_})
            for (auto& task : lane->tasks)
                left.push_back(std::move(task));
        background_.tasks.clear();
        writer_.tasks.clear();
    }
}

void ThreadedExecutor::postMain(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        main_.push_back(std::move(task));
    }
    mainWoken_.notify_all();
}

void ThreadedExecutor::postMainAfter(double delaySeconds, std::function<void()> task) {
    const auto delay = std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(std::max(0.0, delaySeconds)));
    {
        std::lock_guard lock(mutex_);
        delayed_.emplace(SteadyClock::now() + delay, std::move(task));
    }
    mainWoken_.notify_all();
}

// The priority is ignored: tasks start in the order they were posted.
void ThreadedExecutor::runInBackground(TaskPriority, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        background_.tasks.push_back(std::move(task));
    }
    // Both lanes wait on the same condition, so waking a single thread could pick the wrong lane
    // and leave the task lying.
    laneWoken_.notify_all();
}

void ThreadedExecutor::runOnWriter(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        writer_.tasks.push_back(std::move(task));
    }
    laneWoken_.notify_all();
}

void ThreadedExecutor::work(Lane& lane) {
    std::unique_lock lock(mutex_);
    while (true) {
        laneWoken_.wait(lock, [&] { return stopping_ || !lane.tasks.empty(); });
        // Checked before the queue, so tasks still waiting at the end are left for the destructor
        // to drop.
        if (stopping_)
            return;
        auto task = std::move(lane.tasks.front());
        lane.tasks.pop_front();
        // Raised under the same lock as the pop, so waitForBackground cannot see an empty queue
        // and no running task in between.
        ++lane.running;
        lock.unlock();
        task();
        task = nullptr; // its captures go before the lane counts as idle
        lock.lock();
        --lane.running;
        idle_.notify_all();
    }
}

void ThreadedExecutor::moveDue() {
    const auto now = SteadyClock::now();
    // Tasks due at the same moment keep the order they were posted in; all go behind what the main
    // queue already holds.
    while (!delayed_.empty() && delayed_.begin()->first <= now) {
        main_.push_back(std::move(delayed_.begin()->second));
        delayed_.erase(delayed_.begin());
    }
}

bool ThreadedExecutor::takeMain(std::function<void()>& task) {
    std::lock_guard lock(mutex_);
    moveDue();
    if (main_.empty())
        return false;
    task = std::move(main_.front());
    main_.pop_front();
    return true;
}

void ThreadedExecutor::runTimed(std::function<void()>& task) {
    const auto began = SteadyClock::now();
    task();
    // Destroying the captures counts towards the task's time.
    task = nullptr;
    longestMainTask_ = std::max(longestMainTask_, SteadyClock::now() - began);
}

ThreadedExecutor::Duration ThreadedExecutor::takeLongestMainTask() {
    return std::exchange(longestMainTask_, Duration{0});
}

bool ThreadedExecutor::runMainUntil(const std::function<bool()>& done, Duration timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    while (!done()) {
        std::function<void()> task;
        if (takeMain(task)) {
            runTimed(task);
            // The deadline is looked at only when no main task is ready.
            continue;
        }
        const auto now = SteadyClock::now();
        if (now >= deadline)
            return false;
        std::unique_lock lock(mutex_);
        // With nothing due sooner the wait is at most 2 ms; a delayed task due in 1 ms shortens it
        // to that.
        auto wakeAt = std::min(deadline, now + pollInterval);
        if (!delayed_.empty())
            wakeAt = std::min(wakeAt, delayed_.begin()->first);
        mainWoken_.wait_until(lock, wakeAt, [this] { return !main_.empty(); });
    }
    return true;
}

void ThreadedExecutor::runMainFor(Duration duration) {
    runMainUntil([] { return false; }, duration);
}

std::size_t ThreadedExecutor::runMainPending() {
    std::size_t ran = 0;
    std::function<void()> task;
    while (takeMain(task)) {
        runTimed(task);
        ++ran;
    }
    return ran;
}

void ThreadedExecutor::waitForBackground() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] {
        return background_.tasks.empty() && background_.running == 0 && writer_.tasks.empty() &&
               writer_.running == 0;
    });
}

} // namespace tandle::test
