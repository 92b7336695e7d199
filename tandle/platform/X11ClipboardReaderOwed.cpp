// What a reader owes an owner and what an owner owes a reader: the owner's window watched while
// its answer is read, and a reader given up with an answer still due handed to the keeper.

#include "tandle/platform/X11ClipboardReader.h"

#include "tandle/platform/X11RetiredReaders.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tandle {

namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

void X11ClipboardReader::dropAnswer(std::uint32_t property) {
    if (answerArrived(property))
        abandoned_ = true;
}

bool X11ClipboardReader::answerArrived(std::uint32_t property) {
    due_ = Due::nothing;
    if (property == XCB_NONE)
        return false; // a refusal: nothing more comes
    // Only the type is asked for: the value, however large, is never fetched.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr),
        &std::free);
    // Deleting it tells an incremental sender to begin with its chunks.
    xcb_delete_property(connection_, window_, property);
    xcb_flush(connection_);
    if (!reply || reply->type != incr_)
        return false;
    due_ = Due::chunks;
    dueProperty_ = property;
    return true;
}

bool X11ClipboardReader::watchOwner(bool watch) {
    if (dueOwner_ == XCB_NONE)
        return false;
    const std::uint32_t events = watch ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : 0;
    Reply<xcb_generic_error_t> gone(
        xcb_request_check(connection_, xcb_change_window_attributes_checked(
                                           connection_, dueOwner_, XCB_CW_EVENT_MASK, &events)),
        &std::free);
    return !gone;
}

void X11ClipboardReader::ownerGone(std::uint32_t property) {
    // What the owner wrote last is left unread; nobody sends more to this window.
    xcb_delete_property(connection_, window_, property);
    xcb_flush(connection_);
    due_ = Due::nothing;
    superseded_ = true;
}

bool X11ClipboardReader::retire(X11RetiredReaders& keeper) {
    if (due_ == Due::nothing || !connected() || xcb_connection_has_error(connection_))
        return false;
    const std::uint32_t handle = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, 1, handle, window_, 1, 1);
    if (!keeper.adopt({window_, dueProperty_, dueOwner_, due_ == Due::chunks, handle})) {
        xcb_free_pixmap(connection_, handle);
        return false;
    }
    // The server keeps the window once the connection closes; the keeper lets it go. Waited
    // for: a request still on its way when the connection closes may be lost with it.
    xcb_set_close_down_mode(connection_, XCB_CLOSE_DOWN_RETAIN_TEMPORARY);
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    due_ = Due::nothing;
    return true;
}

} // namespace tandle
