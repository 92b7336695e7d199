#pragma once

#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/FrontmostApplication.h"

#include <QByteArray>

#include <cstdint>

struct xcb_connection_t;

namespace tandle {

// The active window by EWMH (_NET_ACTIVE_WINDOW; without a window manager, the focused
// top-level window). Its id: _GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE, else the id of
// the .desktop entry matching its WM_CLASS, else the WM_CLASS class. Its name: from the .desktop
// entry of that id, else the class. Every request is answered by the X server, never by the
// application, so a hung application cannot stall the caller.
class FrontmostApplicationX11 final : public FrontmostApplication {
public:
    // Connects to $DISPLAY, or to `display` when given.
    explicit FrontmostApplicationX11(DesktopEntries entries = DesktopEntries::standard(),
                                     const char* display = nullptr);
    ~FrontmostApplicationX11() override;
    FrontmostApplicationX11(const FrontmostApplicationX11&) = delete;
    FrontmostApplicationX11& operator=(const FrontmostApplicationX11&) = delete;

    std::optional<FrontApplication> current() override;

private:
    std::uint32_t activeWindow();
    std::uint32_t focusedTopLevel();
    // The raw value of a property; nothing when the window or the property is missing.
    std::optional<QByteArray> property(std::uint32_t window, const char* name, std::uint32_t type);
    std::uint32_t atom(const char* name);

    DesktopEntries entries_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
};

} // namespace tandle
