#include "tandle/platform/X11OwnerChangeWatch.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/uio.h>
#include <type_traits>

namespace tandle {

namespace {

// XFIXES is spoken here by its wire format: its XCB binding is not among our build
// dependencies, and Xlib's would end the whole process from this thread when the server goes
// away (its I/O error handler exits).
xcb_extension_t fixesExtension = {"XFIXES", 0};
constexpr std::uint8_t queryVersionRequest = 0;
constexpr std::uint8_t selectSelectionInputRequest = 2;
constexpr std::uint32_t setSelectionOwnerNotifyMask = 1;
constexpr std::uint8_t selectionNotifyEvent = 0; // after the extension's first event code

struct QueryVersion {
    std::uint8_t majorOpcode, minorOpcode;
    std::uint16_t length;
    std::uint32_t clientMajor, clientMinor;
};
struct SelectSelectionInput {
    std::uint8_t majorOpcode, minorOpcode;
    std::uint16_t length;
    std::uint32_t window, selection, eventMask;
};

// Sends one request of the extension; XCB fills in the opcodes and the length.
template <class Request> unsigned send(xcb_connection_t* c, Request& request, bool hasReply) {
    const xcb_protocol_request_t header = {
        1, &fixesExtension,
        std::is_same_v<Request, QueryVersion> ? queryVersionRequest : selectSelectionInputRequest,
        static_cast<std::uint8_t>(hasReply ? 0 : 1)};
    iovec parts[3] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &header);
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

X11OwnerChangeWatch::X11OwnerChangeWatch(const char* display) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    const char clipboard[] = "CLIPBOARD";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof clipboard - 1, clipboard), nullptr),
        &std::free);
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &fixesExtension);
    if (!atom || !fixes || !fixes->present)
        return;
    // The server takes no other request of the extension before the version is agreed on.
    QueryVersion version{0, 0, 0, 5, 0};
    Reply<void> agreed(xcb_wait_for_reply(c, send(c, version, true), nullptr), &std::free);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!agreed || !screen)
        return;
    SelectSelectionInput select{0, 0, 0, screen->root, atom->atom, setSelectionOwnerNotifyMask};
    // Once the server has answered, it reports every later change of owner to us.
    Reply<xcb_generic_error_t> refused(xcb_request_check(c, {send(c, select, false)}), &std::free);
    if (refused)
        return;
    notifyEvent_ = fixes->first_event + selectionNotifyEvent;
    watching_ = true;
}

X11OwnerChangeWatch::~X11OwnerChangeWatch() {
    if (connection_)
        xcb_disconnect(connection_);
}

bool X11OwnerChangeWatch::alive() const {
    return watching_ && !xcb_connection_has_error(connection_);
}

int X11OwnerChangeWatch::descriptor() const {
    return alive() ? xcb_get_file_descriptor(connection_) : -1;
}

void X11OwnerChangeWatch::restart() {
    drainNotices();
    changed_ = false;
}

void X11OwnerChangeWatch::forgetArrived() {
    drainNotices(false);
    changed_ = false;
}

bool X11OwnerChangeWatch::ownerChanged() {
    if (!changed_)
        drainNotices();
    return changed_;
}

void X11OwnerChangeWatch::drainNotices(bool ask) {
    if (!alive())
        return;
    // The reply comes after every notice the server sent before it.
    if (ask)
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == notifyEvent_)
            changed_ = true;
        std::free(event);
    }
}

} // namespace tandle
