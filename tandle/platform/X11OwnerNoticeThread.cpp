/*
 * Runs one thread that hears queued notices, serves catch-up requests and then sleeps in poll() on
 * the X connection and an eventfd. Callers reach it through asked_ or stop_ and a wake-up on that
 * eventfd; it answers through served_ and gone_, under mutex_.
 */
#include "tandle/platform/X11OwnerNoticeThread.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tandle {

X11OwnerNoticeThread::X11OwnerNoticeThread(const char* display, Heard heard)
    : heard_(std::move(heard)) {
    connection_ = xcb_connect(display, nullptr);
    if (const auto code = X11OwnerNotice::listen(connection_)) {
        noticeCode_ = *code;
        listening_ = true;
    }
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!listening_ || wakeFd_ < 0) {
        listening_ = false;
        gone_ = true;
        return;
    }
    // Started last, as run() uses the connection, the notice code and the eventfd at once.
    thread_ = std::thread([this] { run(); });
}

X11OwnerNoticeThread::~X11OwnerNoticeThread() {
    // Set before the wake-up, so that the woken thread sees it and leaves its loop.
    stop_ = true;
    wake();
    if (thread_.joinable())
        thread_.join();
    if (wakeFd_ >= 0)
        close(wakeFd_);
    xcb_disconnect(connection_);
}

void X11OwnerNoticeThread::wake() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
    }
}

bool X11OwnerNoticeThread::catchUp(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (gone_)
        return false;
    // Two callers may hold tickets 1 and 2; if the thread then reads asked_ as 2, a single round
    // trip serves both.
    const std::uint64_t ticket = ++asked_;
    wake();
    return caughtUp_.wait_for(lock, limit, [&] { return served_ >= ticket || gone_; }) && !gone_;
}

void X11OwnerNoticeThread::hearQueued() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The callback runs without mutex_ held.
        if (const auto notice = X11OwnerNotice::of(event, noticeCode_))
            heard_(*notice);
        std::free(event);
    }
}

void X11OwnerNoticeThread::run() {
    while (!stop_) {
        hearQueued();
        std::uint64_t ticket = 0;
        {
            std::lock_guard lock(mutex_);
            ticket = asked_;
        }
        if (ticket > served_) {
            // The reply comes after every notice the server sent before it.
            std::free(
                xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
            hearQueued();
            std::lock_guard lock(mutex_);
            served_ = ticket;
            caughtUp_.notify_all();
        }
        if (xcb_connection_has_error(connection_))
            break;
        pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // Sleeps without a limit: a wake-up written before this call leaves the eventfd readable,
        // so it is not lost.
        poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            // Reading resets the counter; otherwise poll() would return at once from then on.
            std::uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
        }
    }
    std::lock_guard lock(mutex_);
    gone_ = true;
    caughtUp_.notify_all();
}

} // namespace tandle
