#pragma once

#include <functional>

namespace tandle {

enum class MemoryPressureLevel { warning, critical };

// Tells when the system runs short of memory. Events arrive on the main thread.
class MemoryPressureSource {
public:
    using Handler = std::function<void(MemoryPressureLevel)>;
    virtual ~MemoryPressureSource() = default;
    // Starts watching; false when the system offers no pressure signal (nothing will arrive).
    virtual bool start(Handler handler) = 0;
};

} // namespace tandle
