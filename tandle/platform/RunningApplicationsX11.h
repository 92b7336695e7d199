#pragma once

#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/RunningApplications.h"

#include <cstdint>

struct xcb_connection_t;

namespace tandle {

// The client windows of the window manager's _NET_CLIENT_LIST, in its order, each named as the
// frontmost application names it (X11ApplicationIdentity). A window counts when its
// _NET_WM_WINDOW_TYPE is absent or normal and its _NET_WM_STATE does not skip the task bar;
// a window without an id and a window of this very process (by _NET_WM_PID on this machine)
// are left out. Without an EWMH window manager the list is empty.
class RunningApplicationsX11 final : public RunningApplications {
public:
    // Connects to $DISPLAY, or to `display` when given.
    explicit RunningApplicationsX11(DesktopEntries entries = DesktopEntries::standard(),
                                    const char* display = nullptr);
    ~RunningApplicationsX11() override;
    RunningApplicationsX11(const RunningApplicationsX11&) = delete;
    RunningApplicationsX11& operator=(const RunningApplicationsX11&) = delete;

    QList<RunningApplication> list() override;

private:
    bool isOrdinary(std::uint32_t window);
    bool isOwn(std::uint32_t window);
    QList<std::uint32_t> atoms(std::uint32_t window, const char* name);

    DesktopEntries entries_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
};

} // namespace tandle
