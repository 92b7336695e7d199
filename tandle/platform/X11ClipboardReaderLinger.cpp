// What a reader given up still owes an owner: its window, until the answer it asked for has come
// and, for an incremental answer, every chunk has been taken off it.

#include "tandle/platform/X11ClipboardReader.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <poll.h>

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

bool X11ClipboardReader::chunkArrived() {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window_, dueProperty_,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                               nullptr),
        &std::free);
    if (!reply || reply->type == XCB_NONE)
        return false;
    xcb_delete_property(connection_, window_, dueProperty_);
    xcb_flush(connection_);
    // Asked for none of it, all of it is left: nothing left means the zero-length last chunk.
    if (reply->bytes_after == 0)
        due_ = Due::nothing;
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

bool X11ClipboardReader::ownerStillThere() {
    if (dueOwner_ == XCB_NONE)
        return true;
    Reply<xcb_generic_error_t> error(nullptr, &std::free);
    xcb_generic_error_t* raw = nullptr;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_,
                                        xcb_get_window_attributes(connection_, dueOwner_), &raw),
        &std::free);
    error.reset(raw);
    return attributes != nullptr;
}

void X11ClipboardReader::ownerGone(std::uint32_t property) {
    // What the owner wrote last is left unread; nobody sends more to this window.
    xcb_delete_property(connection_, window_, property);
    xcb_flush(connection_);
    due_ = Due::nothing;
    superseded_ = true;
}

void X11ClipboardReader::linger(std::chrono::milliseconds grace) {
    if (due_ == Due::nothing || !connected() || xcb_connection_has_error(connection_))
        return;
    // An owner that has gone owes nothing; one that is there tells us when it goes.
    if (!watchOwner())
        return;
    auto lastSign = std::chrono::steady_clock::now();
    while (due_ != Due::nothing) {
        xcb_generic_event_t* raw = xcb_poll_for_event(connection_);
        if (!raw) {
            if (xcb_connection_has_error(connection_) || (stop_ && stop_->load()))
                return;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                lastSign + grace - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return;
            pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)) + 1);
            continue;
        }
        Reply<xcb_generic_event_t> event(raw, &std::free);
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_NOTIFY: {
            auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(raw);
            if (due_ == Due::answer && notify->requestor == window_ &&
                notify->selection == clipboard_ && notify->target == dueTarget_ &&
                (notify->time == requestTime_ || notify->time == XCB_CURRENT_TIME)) {
                lastSign = std::chrono::steady_clock::now();
                answerArrived(notify->property);
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(raw);
            if (due_ == Due::chunks && notify->window == window_ && notify->atom == dueProperty_ &&
                notify->state == XCB_PROPERTY_NEW_VALUE && chunkArrived())
                lastSign = std::chrono::steady_clock::now();
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(raw)->window == dueOwner_)
                return; // the owner has gone: nothing more comes, and nothing can harm it
            break;
        default:
            break;
        }
    }
    // Everything owed has come: the window is as clean as after a reading that ended well.
    const std::uint32_t none = 0;
    xcb_change_window_attributes(connection_, dueOwner_, XCB_CW_EVENT_MASK, &none);
    xcb_flush(connection_);
    abandoned_ = false;
}

} // namespace tandle
