#include "tandle/platform/X11KeyboardWatchdog.h"

#include "core/support/Log.h"

#include <QTimer>
#include <X11/Xlib.h>

namespace tandle {

X11KeyboardWatchdog::X11KeyboardWatchdog(Display* display, std::chrono::milliseconds patience)
    : display_(display), patience_(patience), lastBeat_(Clock::now().time_since_epoch().count()) {
    beat_ = new QTimer(this);
    // Several beats within the patience, so a late timer alone never looks like a stall.
    beat_->setInterval(patience_ / 5);
    connect(beat_, &QTimer::timeout, this, [this] { beat(); });
    beat_->start();
    thread_ = std::thread([this] { watch(); });
}

X11KeyboardWatchdog::~X11KeyboardWatchdog() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void X11KeyboardWatchdog::beat() {
    lastBeat_.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void X11KeyboardWatchdog::watch() {
    Clock::rep letGoAfter = 0; // the beat a stall was last answered after
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, patience_ / 5, [this] { return ending_; })) {
        const Clock::rep last = lastBeat_.load(std::memory_order_relaxed);
        const auto silent = Clock::now() - Clock::time_point(Clock::duration(last));
        if (silent < patience_ || last == letGoAfter)
            continue;
        letGoAfter = last;
        letKeyboardGo();
    }
}

void X11KeyboardWatchdog::letKeyboardGo() {
    // Neither request fails, and neither does anything unless this connection froze or grabbed
    // the keyboard; Xlib locks the connection against the main thread's use.
    XAllowEvents(display_, AsyncKeyboard, CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
    XFlush(display_);
    Log::notice("Keys",
                "Tandle stopped answering while it held the keyboard: the keyboard is let go");
}

} // namespace tandle
