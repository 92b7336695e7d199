/*
 * Serves one X connection from a single thread that alternates between queued tasks, pending X
 * events and one deadline, and sleeps in poll between them. Other threads add tasks under the
 * mutex and write to an eventfd to end the sleep. Two counters tell a waiting caller when its task
 * has run. The ending flag stops the loop and frees the waiters, whether the destructor sets it or
 * the loop ends by itself.
 */
#include "tandle/platform/X11KeyThread.h"

#include "tandle/platform/X11KeyDisplay.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tandle {

X11KeyThread::X11KeyThread(X11KeyDisplay& display, std::function<void()> readEvents,
                           std::function<void()> deadlinePassed)
    : display_(display), readEvents_(std::move(readEvents)),
      deadlinePassed_(std::move(deadlinePassed)), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void X11KeyThread::start() {
    thread_ = std::thread([this] { loop(); });
}

X11KeyThread::~X11KeyThread() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

void X11KeyThread::run(const std::function<void()>& task) {
    // Waiting here on the thread itself would block forever, and before start() nobody would run
    // the task, so both cases call it directly.
    if (onThread() || !thread_.joinable()) {
        task();
        return;
    }
    std::unique_lock lock(mutex_);
    if (ending_)
        return;
    tasks_.push_back(task);
    // Tasks run in order, so a count is enough: the fourth task posted gets ticket 4 and is done
    // once tasksRun_ reaches 4.
    const unsigned long ticket = ++tasksPosted_;
    lock.unlock();
    wake();
    lock.lock();
    // The thread never waits for the main thread, so this wait is as short as the task.
    done_.wait(lock, [&] { return tasksRun_ >= ticket || ending_; });
}

void X11KeyThread::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (ending_)
            return;
        tasks_.push_back(std::move(task));
        ++tasksPosted_;
    }
    wake();
}

void X11KeyThread::wake() {
    // The eventfd keeps its count until read, so a wake sent before poll begins is not lost.
    const std::uint64_t one = 1;
    if (wakeFd_ >= 0)
        (void)!write(wakeFd_, &one, sizeof one);
}

bool X11KeyThread::runTasks() {
    std::unique_lock lock(mutex_);
    while (!tasks_.empty() && !ending_) {
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        // Unlocked while the task runs, so that it can post further tasks and other threads are
        // not held up.
        lock.unlock();
        task();
        lock.lock();
        ++tasksRun_;
        done_.notify_all();
    }
    if (ending_) {
        done_.notify_all();
        return false;
    }
    return true;
}

void X11KeyThread::loop() {
    serve();
    // Whoever waits for a task learns it will not run.
    std::lock_guard lock(mutex_);
    ending_ = true;
    done_.notify_all();
}

void X11KeyThread::serve() {
    Display* d = display_.display();
    while (true) {
        if (!runTasks())
            return;
        // A task's requests may have read events into Xlib's queue, where poll cannot see them.
        readEvents_();
        if (deadline_ && Clock::now() >= *deadline_) {
            // Cleared before the call, so a new deadline set by the callback survives.
            deadline_.reset();
            deadlinePassed_();
            continue;
        }
        XFlush(d);
        int timeout = -1; // no deadline: nothing to wake for but the server or a task
        if (deadline_) {
            // Rounded up: 0.4 ms left becomes 1, where 0 would make poll return at once, over and
            // over, until the deadline.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - Clock::now());
            // A deadline passed since the check above gives a negative count, which poll would
            // take as no limit.
            timeout = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            // Reading resets the count to zero; otherwise poll would keep returning at once.
            std::uint64_t count = 0;
            (void)!read(wakeFd_, &count, sizeof count);
        }
        if (fds[0].revents & (POLLERR | POLLHUP))
            return; // the server went away
    }
}

} // namespace tandle
