/*
 * Writes window manager hints straight to the window's X11 properties, over the connection Qt
 * already holds. keepOnDesktop resolves the property names to atoms, appends the states, sets the
 * desktop and flushes.
 */
#include "widget/DesktopWindowHints.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace tandle::widget {

namespace {

// _NET_WM_DESKTOP's value for "every desktop".
constexpr uint32_t allDesktops = 0xFFFFFFFF;

// Waits for the X server's answer. The name is created if the server doesn't know it yet, a failed
// request gives XCB_ATOM_NONE, and the reply belongs to the caller, who must release it with free.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

void keepOnDesktop(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    // winId() creates the native window if there is none yet, so the properties can be set before
    // the first show.
    const auto id = xcb_window_t(window.winId());
    const std::array<xcb_atom_t, 4> states{
        atom(c, "_NET_WM_STATE_BELOW"), atom(c, "_NET_WM_STATE_STICKY"),
        atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Appended, since Qt adds the states of its own window flags to those already there.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL,
                        32, 1, &allDesktops);
    // xcb only queues requests; the flush sends them.
    xcb_flush(c);
}

} // namespace tandle::widget
