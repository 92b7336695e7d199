/*
 * Reads the system's wall and steady clocks as fractional seconds; system_clock counts from 1970,
 * as Date does, so no offset is needed.
 */
#include "core/support/Clock.h"

#include <chrono>

namespace tandle {

Date SystemClock::now() const {
    using namespace std::chrono;
    auto t = duration_cast<duration<double>>(system_clock::now().time_since_epoch());
    return Date{t.count()};
}

double SystemClock::monotonicSeconds() const {
    using namespace std::chrono;
    return duration_cast<duration<double>>(steady_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::shared() {
    static SystemClock clock;
    return clock;
}

} // namespace tandle
