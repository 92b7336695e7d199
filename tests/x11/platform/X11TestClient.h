/*
 * Each request is queued on one xcb connection and its atoms are looked up by name. Most of the
 * methods that change something end in sync(), so other clients can see the change on return.
 * createWindow, setString and setWmClass don't: call sync() after the last of them before another
 * client looks.
 */
#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tandle::test {

// A second client that makes windows and plays the window manager's part where a test asks.
class X11TestClient {
public:
    // The null name makes xcb read DISPLAY, so the server must be up and DISPLAY set before this
    // is built.
    X11TestClient() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~X11TestClient() { xcb_disconnect(c_); }

    xcb_window_t createWindow(xcb_window_t parent = 0) {
        const xcb_window_t w = xcb_generate_id(c_);
        // The id is made on the client's side, so it is returned before the server need have seen
        // the window.
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, parent ? parent : root_, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c_, w);
        return w;
    }
    void setString(xcb_window_t w, const char* name, const QByteArray& value,
                   const char* type = "UTF8_STRING") {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(name), atom(type), 8,
                            static_cast<uint32_t>(value.size()), value.constData());
    }
    void setWmClass(xcb_window_t w, const QByteArray& instance, const QByteArray& cls) {
        // WM_CLASS is two strings, each ended by a NUL: "app" and "App" give 8 bytes. setString
        // passes the array's size, so the inner NUL doesn't cut it short.
        setString(w, "WM_CLASS", instance + '\0' + cls + '\0', "STRING");
    }
    void setActive(xcb_window_t w) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_ACTIVE_WINDOW"),
                            XCB_ATOM_WINDOW, 32, 1, &w);
        sync();
    }
    // The window manager's list of managed client windows, in its order.
    void setClientList(const std::vector<xcb_window_t>& windows) {
        // An empty list leaves the property in place with no items, so rootHasProperty still finds
        // it.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, static_cast<uint32_t>(windows.size()),
                            windows.data());
        sync();
    }
    // An ATOM list property such as _NET_WM_WINDOW_TYPE or _NET_WM_STATE.
    void setAtoms(xcb_window_t w, const char* name, const std::vector<const char*>& values) {
        std::vector<xcb_atom_t> atoms;
        for (const char* value : values)
            atoms.push_back(atom(value));
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(name), XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());
        sync();
    }
    void clearActive() {
        xcb_delete_property(c_, root_, atom("_NET_ACTIVE_WINDOW"));
        sync();
    }
    void focus(xcb_window_t w) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
        sync();
    }
    void destroy(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        sync();
    }
    bool rootHasProperty(const char* name) {
        auto r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, root_, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr);
        // For a missing property the server still replies, with type None.
        const bool has = r && r->type != XCB_NONE;
        std::free(r);
        return has;
    }
    // The server handles a connection's requests in order, so this reply means the earlier ones
    // are done.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    xcb_atom_t atom(const char* name) {
        // The 0 has the server create an atom it doesn't know yet.
        auto r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    }
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

} // namespace tandle::test
