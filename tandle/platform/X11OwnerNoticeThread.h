#pragma once

#include "tandle/platform/X11OwnerNotice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

struct xcb_connection_t;

namespace tandle {

// Hears every change of the CLIPBOARD's owner as the server makes it, on a thread and an X
// connection of its own: however long the main thread is busy, each new owner is heard of (and
// can be read) while it still owns the clipboard. Without XFIXES, or once the server has gone,
// it hears nothing and catchUp() returns at once.
class X11OwnerNoticeThread {
public:
    // Runs on the watching thread, once per notice, in the server's order.
    using Heard = std::function<void(const X11OwnerNotice&)>;

    // Connects to `display` ($DISPLAY when null) and listens from the moment it returns.
    X11OwnerNoticeThread(const char* display, Heard heard);
    // Stops listening; returns once the thread has ended.
    ~X11OwnerNoticeThread();
    X11OwnerNoticeThread(const X11OwnerNoticeThread&) = delete;
    X11OwnerNoticeThread& operator=(const X11OwnerNoticeThread&) = delete;

    bool listening() const { return listening_; }
    // Any thread but the watching one: returns once every notice the server sent before the call
    // has been heard, or after `limit`; false then.
    bool catchUp(std::chrono::milliseconds limit);

private:
    void run();
    void hearQueued();
    void wake();

    Heard heard_;
    xcb_connection_t* connection_ = nullptr;
    std::uint8_t noticeCode_ = 0;
    bool listening_ = false;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable caughtUp_;
    std::uint64_t asked_ = 0;  // catch-ups asked for
    std::uint64_t served_ = 0; // catch-ups done
    bool gone_ = false;        // the server went away: nothing more is heard
    std::thread thread_;
};

} // namespace tandle
