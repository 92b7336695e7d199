#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tandle {

// The application in front: the one whose window is active.
struct FrontApplication {
    std::optional<QString> bundleId; // the application id; missing when nothing names it
    std::optional<QString> name;     // its display name
    std::uint32_t window = 0;        // the active window itself
};

// Asks the window system which application is in front. Main thread only.
class FrontmostApplication {
public:
    virtual ~FrontmostApplication() = default;
    // Nothing when no window is active.
    virtual std::optional<FrontApplication> current() = 0;
};

} // namespace tandle
