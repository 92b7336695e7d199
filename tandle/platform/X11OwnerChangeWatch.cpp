/*
 * Latches whether the CLIPBOARD changed hands: the constructor subscribes to the notices, and each
 * check makes a round trip to the server, then reads what has queued up. Once set, changed_ stays
 * set until restart(), which drains before it clears, so that earlier notices do not count as
 * later changes.
 */
#include "tandle/platform/X11OwnerChangeWatch.h"

#include "tandle/platform/X11OwnerNotice.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace tandle {

X11OwnerChangeWatch::X11OwnerChangeWatch(const char* display) {
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(c)) {
        // Even a failed connection is an object that XCB allocated and has to be given back.
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    if (const auto code = X11OwnerNotice::listen(c)) {
        notifyEvent_ = *code;
        watching_ = true;
    }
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

bool X11OwnerChangeWatch::ownerChanged() {
    if (!changed_)
        drainNotices();
    return changed_;
}

void X11OwnerChangeWatch::drainNotices() {
    if (!alive())
        return;
    // The reply comes after every notice the server sent before it.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit only marks events sent by another client.
        if ((event->response_type & 0x7f) == notifyEvent_)
            changed_ = true;
        std::free(event);
    }
}

} // namespace tandle
