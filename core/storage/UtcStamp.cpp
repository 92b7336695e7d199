/*
 * Formats the system clock's current time as UTC text in whole seconds, so two calls within one
 * second return equal text.
 */
#include "core/storage/UtcStamp.h"

#include <chrono>
#include <ctime>

namespace tandle {

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

} // namespace tandle
