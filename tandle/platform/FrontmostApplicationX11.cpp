/*
 * Finds the active window over an X connection of its own and has X11ApplicationIdentity name the
 * application behind it. current() takes the window manager's word through activeWindow(), which
 * falls back to walking up from the input focus. Window 0 means none throughout. Each lookup waits
 * for the server's reply, and windows may vanish between two of them, so a missing reply counts as
 * no answer.
 */
#include "tandle/platform/FrontmostApplicationX11.h"

#include "tandle/platform/X11ApplicationIdentity.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tandle {

namespace {

// xcb allocates replies with malloc, hence free() as the deleter.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

FrontmostApplicationX11::FrontmostApplicationX11(DesktopEntries entries, const char* display)
    : entries_(std::move(entries)) {
    connection_ = xcb_connect(display, nullptr);
    // root_ stays 0 after a failed connection, and current() then reports nothing. xcb_connect()
    // never returns null, so the destructor can disconnect in either case.
    if (xcb_connection_has_error(connection_))
        return;
    if (xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data)
        root_ = screen->root;
}

FrontmostApplicationX11::~FrontmostApplicationX11() {
    xcb_disconnect(connection_);
}

std::uint32_t FrontmostApplicationX11::atom(const char* name) {
    auto cookie =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr),
                                         &std::free);
    return reply ? reply->atom : 0;
}

std::optional<QByteArray> FrontmostApplicationX11::property(std::uint32_t window, const char* name,
                                                            std::uint32_t type) {
    // The length counts 32-bit units: at most 4096 * 4 = 16384 bytes come back, and a longer value
    // is cut there.
    auto cookie = xcb_get_property(connection_, 0, window, atom(name), type, 0, 4096);
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, &error),
                                          &std::free);
    std::free(error); // BadWindow when the window has gone: the same as no property
    // A property stored under another type still replies with its real type but no bytes, so the
    // result is then an empty array, not nullopt.
    if (!reply || reply->type == XCB_NONE)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

std::uint32_t FrontmostApplicationX11::activeWindow() {
    const auto value = property(root_, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    // The size check also catches that empty array. A stored window of 0 is long enough and is
    // returned as it is, without trying the focus.
    if (!value || value->size() < int(sizeof(std::uint32_t)))
        return focusedTopLevel(); // no EWMH window manager
    std::uint32_t window = 0;
    std::memcpy(&window, value->constData(), sizeof window);
    return window;
}

std::uint32_t FrontmostApplicationX11::focusedTopLevel() {
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr),
        &std::free);
    if (!focus)
        return 0;
    std::uint32_t window = focus->focus;
    // Focus may sit on a child; the application's window is the ancestor carrying WM_CLASS.
    for (int depth = 0; depth < 64; ++depth) {
        // With focus on a child lacking WM_CLASS whose parent has it, the first round moves to the
        // parent and the second returns it. Reaching the root means no ancestor had one. The 64
        // rounds bound the number of requests.
        if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == root_)
            return 0;
        if (property(window, "WM_CLASS", XCB_ATOM_STRING))
            return window;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr),
            &std::free);
        if (!tree)
            return 0;
        window = tree->parent;
    }
    return 0;
}

std::optional<FrontApplication> FrontmostApplicationX11::current() {
    if (root_ == 0 || xcb_connection_has_error(connection_))
        return std::nullopt;
    const std::uint32_t window = activeWindow();
    if (window == 0)
        return std::nullopt;
    // The property can still name a window that was just destroyed; asking for its attributes
    // shows whether it exists before it is identified.
    Reply<xcb_get_window_attributes_reply_t> alive(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window),
                                        nullptr),
        &std::free);
    if (!alive)
        return std::nullopt; // the active window is already gone

    FrontApplication app;
    app.window = window;
    const auto identity = X11ApplicationIdentity::of(connection_, window, entries_);
    app.bundleId = identity.id;
    app.name = identity.name;
    return app;
}

} // namespace tandle
