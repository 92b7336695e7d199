#pragma once

namespace tandle::platform {

// The window system the application runs on; there is one backend today.
inline constexpr const char* windowSystemName = "X11";

} // namespace tandle::platform
