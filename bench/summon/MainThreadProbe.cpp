/*
 * Measures how long another X client's event loop is held up, by timing its answers to pings sent
 * strictly one at a time. longestStepUntil drives a run: it runs the action, then repeats ping and
 * awaitAnswer, with threadCpu read on both sides, until the condition has held and the settle time
 * is over. longestStep is the same run with a condition that holds at once. Everything goes over
 * the probe's own display connection, and longestStepUntil gives up early if that could not be
 * opened.
 */
#include "MainThreadProbe.h"

#include "SummonSession.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <string>

namespace tandle::bench {

MainThreadProbe::MainThreadProbe() {
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    ping_ = XInternAtom(display_, "_NET_WM_PING", False);
    // The answer is sent to the root window for those who watch its structure.
    XSelectInput(display_, DefaultRootWindow(display_), StructureNotifyMask);
}

MainThreadProbe::~MainThreadProbe() {
    if (display_)
        XCloseDisplay(display_);
}

bool MainThreadProbe::ping(Window window, long token) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping_);
    event.xclient.data.l[1] = token; // the timestamp field, handed back unchanged
    event.xclient.data.l[2] = static_cast<long>(window);
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const bool sent = XSendEvent(display_, window, False, NoEventMask, &event) != 0;
    XFlush(display_);
    return sent;
}

std::int64_t MainThreadProbe::awaitAnswer(long token, std::int64_t deadline) {
    const std::int64_t sent = monotonicNanoseconds();
    while (true) {
        // Xlib may already have read events into its own queue, where poll would not see them, so
        // the queue is emptied before each wait.
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols_ &&
                static_cast<Atom>(event.xclient.data.l[0]) == ping_ &&
                event.xclient.data.l[1] == token)
                return monotonicNanoseconds() - sent;
        }
        // Rounds down to whole milliseconds: with 900,000 ns left this is 0 and counts as expired.
        const std::int64_t left = (deadline - monotonicNanoseconds()) / 1'000'000;
        if (left <= 0)
            return -1;
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 1000)));
    }
}

std::int64_t MainThreadProbe::threadCpu() const {
    if (pid_ <= 0)
        return 0;
    // On Linux the main thread's id equals the process id; the first field of schedstat is its
    // time on a CPU in nanoseconds.
    const std::string path =
        "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/schedstat";
    std::int64_t ran = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(file, "%" SCNd64, &ran) != 1)
            ran = 0;
        std::fclose(file);
    }
    return ran;
}

double MainThreadProbe::longestStep(Window window, const std::function<void()>& action,
                                    int settleMs, int patienceMs) {
    // The settle time runs from the first answer: if that takes 300 ms and settleMs is 1500,
    // pinging ends about 1800 ms after the action.
    return longestStepUntil(
        window, action, [] { return true; }, settleMs, settleMs, patienceMs);
}

double MainThreadProbe::longestStepUntil(Window window, const std::function<void()>& action,
                                         const std::function<bool()>& done, int settleMs,
                                         int limitMs, int patienceMs) {
    if (!display_)
        return -1;
    // Drops leftover events, since tokens restart in each run and a late answer from an earlier
    // one could match.
    XSync(display_, True);
    long token = 1;
    longestCpuMs_ = 0;
    action();
    const std::int64_t start = monotonicNanoseconds();
    const std::int64_t limit = start + std::int64_t(limitMs) * 1'000'000;
    std::optional<std::int64_t> end;
    std::int64_t longest = 0;
    std::int64_t longestCpu = 0;
    do {
        const std::int64_t ranBefore = threadCpu();
        if (!ping(window, ++token))
            return -1;
        const std::int64_t waited =
            awaitAnswer(token, monotonicNanoseconds() + std::int64_t(patienceMs) * 1'000'000);
        if (waited < 0)
            return -1;
        longest = std::max(longest, waited);
        longestCpu = std::max(longestCpu, threadCpu() - ranBefore);
        longestCpuMs_ = static_cast<double>(longestCpu) / 1e6;
        // Once the condition has held it is not asked again, and the limit no longer applies.
        if (!end && done())
            end = monotonicNanoseconds() + std::int64_t(settleMs) * 1'000'000;
        if (!end && monotonicNanoseconds() > limit)
            return -1;
    } while (!end || monotonicNanoseconds() < *end);
    return static_cast<double>(longest) / 1e6;
}

} // namespace tandle::bench
