#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tandle {

class X11KeyDisplay;

// Reads a key connection on a thread of its own and runs there whatever else uses it, so that
// what the connection holds is let go without the main thread's help. It sleeps until the
// server sends something, a task comes or a deadline set on it passes; with no deadline set, it
// wakes for nothing else.
class X11KeyThread {
public:
    using Clock = std::chrono::steady_clock;

    // `readEvents` reads and handles what the server sent; `deadlinePassed` runs once the
    // deadline set last has passed. Both run on the thread, from start() on.
    X11KeyThread(X11KeyDisplay& display, std::function<void()> readEvents,
                 std::function<void()> deadlinePassed);
    void start();
    // Ends the thread once the task under way is done; tasks not begun are dropped.
    ~X11KeyThread();
    X11KeyThread(const X11KeyThread&) = delete;
    X11KeyThread& operator=(const X11KeyThread&) = delete;

    // Runs `task` on the thread and returns once it has run (at once when called there).
    void run(const std::function<void()>& task);
    // Runs `task` on the thread later.
    void post(std::function<void()> task);
    // Thread only: when deadlinePassed runs next; none for never.
    void setDeadline(std::optional<Clock::time_point> deadline) { deadline_ = deadline; }
    bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void loop();
    void serve();
    void wake();
    // Runs the tasks posted so far; false once the thread ends.
    bool runTasks();

    X11KeyDisplay& display_;
    std::function<void()> readEvents_;
    std::function<void()> deadlinePassed_;
    int wakeFd_ = -1;
    std::optional<Clock::time_point> deadline_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<std::function<void()>> tasks_;
    unsigned long tasksRun_ = 0;
    unsigned long tasksPosted_ = 0;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace tandle
