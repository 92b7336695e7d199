#pragma once

#include "tandle/platform/DesktopEntry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace tandle {

// The application a top-level window belongs to, named the one way the capture rules and the
// settings share: _GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE, else the id of the
// .desktop entry matching its WM_CLASS, else the WM_CLASS class (or instance). The name comes
// from the .desktop entry of that id, else the class. Only the X server is asked, never the
// application, so a hung application cannot stall the caller.
struct X11ApplicationIdentity {
    std::optional<QString> id;
    std::optional<QString> name;

    static X11ApplicationIdentity of(xcb_connection_t* connection, std::uint32_t window,
                                     const DesktopEntries& entries);
};

namespace x11 {

std::uint32_t atom(xcb_connection_t* connection, const char* name);
// The raw value of a property; nothing when the window or the property is missing.
std::optional<QByteArray> property(xcb_connection_t* connection, std::uint32_t window,
                                   const char* name, std::uint32_t type);

} // namespace x11

} // namespace tandle
