#pragma once

#include "core/support/Date.h"

namespace tandle {

// Wall time for stored dates, monotonic time for intervals. Passed in so tests can freeze it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
    // Seconds on a clock that never jumps; only differences mean anything.
    virtual double monotonicSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override;
    double monotonicSeconds() const override;
    static SystemClock& shared();
};

// A clock that moves only when told to.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Date start = Date{1'700'000'000.0}) : now_(start) {}
    Date now() const override { return now_; }
    double monotonicSeconds() const override { return monotonic_; }
    void set(Date d) { now_ = d; }
    void advance(double seconds) {
        now_ = now_.addingSeconds(seconds);
        monotonic_ += seconds;
    }

private:
    Date now_;
    double monotonic_ = 1000.0;
};

} // namespace tandle
