#pragma once

#include <atomic>
#include <chrono>

namespace tandle {

// Lets the program's own writes go before background writers on connections of their own (the
// search index build). The program's connection says, while a write of it waits for the file's
// write lock, that it waits; a background writer ends its transaction at its next step and keeps
// out of the file until the program has had its turn. Any thread.
class ForegroundWrites {
public:
    using Clock = std::chrono::steady_clock;

    // How long after the last wait a background writer keeps out, so that the waiting write,
    // which asks for the lock every millisecond, gets it first.
    static constexpr auto quiet = std::chrono::milliseconds(3);
    // The longest a background writer keeps out at once, so that a stream of the program's
    // writes does not stop it altogether.
    static constexpr auto longestYield = std::chrono::milliseconds(100);

    // A write of the program waits for the lock now.
    void waiting() { lastWait_.store(Clock::now().time_since_epoch().count()); }
    // Whether a write of the program has waited since `since`.
    bool waitedSince(Clock::time_point since) const {
        return lastWait_.load() >= since.time_since_epoch().count();
    }
    // Returns once no write of the program has waited for `quiet`, or after longestYield.
    void yield() const;

private:
    std::atomic<Clock::rep> lastWait_{0}; // never
};

} // namespace tandle
