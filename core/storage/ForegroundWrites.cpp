#include "core/storage/ForegroundWrites.h"

#include <thread>

namespace tandle {

void ForegroundWrites::yield() const {
    const auto started = Clock::now();
    while (Clock::now() - started < longestYield &&
           Clock::now().time_since_epoch().count() - lastWait_.load() <
               std::chrono::duration_cast<Clock::duration>(quiet).count())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace tandle
