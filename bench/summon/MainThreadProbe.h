#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace tandle::bench {

// How long the program's main thread keeps others waiting, seen from outside: _NET_WM_PING
// messages sent one after the other to one of its windows, each answered by its main thread
// between two steps of its event loop. The longest answer while an action runs is the longest
// step of that thread (less than a millisecond of the round trip).
class MainThreadProbe {
public:
    MainThreadProbe();
    ~MainThreadProbe();
    MainThreadProbe(const MainThreadProbe&) = delete;
    MainThreadProbe& operator=(const MainThreadProbe&) = delete;

    // Runs `action`, then keeps pinging `window` for `settleMs`; milliseconds of the longest
    // wait for an answer from the action until the last answer. Negative when the window gave
    // no answer within `patienceMs`.
    double longestStep(Window window, const std::function<void()>& action, int settleMs,
                       int patienceMs = 60000);
    // The same, pinging until `done` holds (asked between two pings, at most `limitMs` after
    // the action), then `settleMs` more. Negative also when `done` never held.
    double longestStepUntil(Window window, const std::function<void()>& action,
                            const std::function<bool()>& done, int settleMs, int limitMs,
                            int patienceMs = 60000);

    // Also reads the CPU time of the main thread of process `pid` around each ping: the
    // longest a single answer's wait held that thread on a CPU, in ms, for the latest step.
    // A busy machine's waits for a processor are not in it.
    void watchCpuOf(pid_t pid) { pid_ = pid; }
    double longestCpuMs() const { return longestCpuMs_; }

private:
    bool ping(Window window, long token);
    // Nanoseconds the watched thread has run so far; 0 when unknown.
    std::int64_t threadCpu() const;
    // Nanoseconds until the answer of `token`, or -1 past the deadline.
    std::int64_t awaitAnswer(long token, std::int64_t deadline);

    Display* display_ = nullptr;
    Atom protocols_ = 0;
    Atom ping_ = 0;
    pid_t pid_ = 0;
    double longestCpuMs_ = 0;
};

} // namespace tandle::bench
