#include "tandle/platform/X11RetiredReaders.h"

#include "core/support/Log.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace tandle {

namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

X11RetiredReaders::X11RetiredReaders(const char* display) {
    connection_ = xcb_connect(display, nullptr);
    if (!connected())
        return;
    const char name[] = "INCR";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name),
                              nullptr),
        &std::free);
    incr_ = atom ? atom->atom : 0;
}

X11RetiredReaders::~X11RetiredReaders() {
    // What has come by now is taken, and the windows owed nothing more let go; the others go
    // with their owners.
    serve();
    xcb_disconnect(connection_);
}

bool X11RetiredReaders::connected() const {
    return connection_ && !xcb_connection_has_error(connection_);
}

int X11RetiredReaders::descriptor() const {
    return connected() ? xcb_get_file_descriptor(connection_) : -1;
}

std::size_t X11RetiredReaders::kept() const {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

bool X11RetiredReaders::adopt(const Owed& owed) {
    std::lock_guard lock(mutex_);
    if (!connected())
        return false;
    if (owed.owner != 0) {
        // From now on the owner's end is told; an owner that has gone owes nothing.
        const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        Reply<xcb_generic_error_t> gone(
            xcb_request_check(connection_,
                              xcb_change_window_attributes_checked(connection_, owed.owner,
                                                                   XCB_CW_EVENT_MASK, &structure)),
            &std::free);
        if (gone)
            return false;
    }
    // Selected before the reader's connection goes: no value the owner writes is missed.
    const std::uint32_t property = XCB_EVENT_MASK_PROPERTY_CHANGE;
    Reply<xcb_generic_error_t> refused(
        xcb_request_check(connection_, xcb_change_window_attributes_checked(
                                           connection_, owed.window, XCB_CW_EVENT_MASK, &property)),
        &std::free);
    if (refused)
        return false;
    Kept kept{owed, std::chrono::steady_clock::now()};
    // What came before the watch began is taken now.
    if (settle(kept)) {
        // Whole already: the window may go with its connection.
        const std::uint32_t none = 0;
        xcb_change_window_attributes(connection_, owed.window, XCB_CW_EVENT_MASK, &none);
        xcb_flush(connection_);
        return false;
    }
    if (owed.owner != 0) {
        // Inside its owner's window, it is destroyed with it, whoever is left to watch; being
        // empty and never shown, it changes nothing the owner sees.
        Reply<xcb_generic_error_t> unmoved(
            xcb_request_check(connection_, xcb_reparent_window_checked(connection_, owed.window,
                                                                       owed.owner, 0, 0)),
            &std::free);
    }
    kept_.push_back(kept);
    if (kept_.size() > maxKept) {
        Log::info("Clipboard", "Let go of the clipboard reader kept longest for an owner that "
                               "has not answered for " +
                                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                      kept.since - kept_.front().since)
                                                      .count()) +
                                   " s");
        release(kept_.front());
        kept_.erase(kept_.begin());
    }
    return true;
}

bool X11RetiredReaders::settle(Kept& kept) {
    // Only the type and the size are asked for: the value, however large, is never fetched.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, kept.owed.window,
                                                kept.owed.property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                                0),
                               nullptr),
        &std::free);
    if (!reply || reply->type == XCB_NONE)
        return false; // nothing has come yet
    // Deleting it tells an incremental sender to go on with the next chunk.
    xcb_delete_property(connection_, kept.owed.window, kept.owed.property);
    xcb_flush(connection_);
    if (!kept.owed.chunks) {
        if (reply->type != incr_)
            return true;
        kept.owed.chunks = true;
        return false;
    }
    // Asked for none of it, all of it is left: nothing left means the zero-length last chunk.
    return reply->bytes_after == 0;
}

void X11RetiredReaders::release(const Kept& kept) {
    // The retained window's resources go with the client that made it, which has gone. Its
    // window may have gone with its owner already: the other resource names it then.
    xcb_kill_client(connection_, kept.owed.handle != 0 ? kept.owed.handle : kept.owed.window);
    xcb_flush(connection_);
}

void X11RetiredReaders::serve() {
    std::lock_guard lock(mutex_);
    if (!connected())
        return;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        Reply<xcb_generic_event_t> event(raw, &std::free);
        switch (raw->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(raw);
            if (notify->state != XCB_PROPERTY_NEW_VALUE)
                break;
            const auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) {
                return k.owed.window == notify->window && k.owed.property == notify->atom;
            });
            if (it != kept_.end() && settle(*it)) {
                release(*it);
                kept_.erase(it);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            // The owner has gone: nothing more comes, and nothing can harm it.
            const auto window = reinterpret_cast<xcb_destroy_notify_event_t*>(raw)->window;
            std::erase_if(kept_, [&](const Kept& k) {
                if (k.owed.owner != window)
                    return false;
                release(k);
                return true;
            });
            break;
        }
        default:
            break;
        }
    }
}

} // namespace tandle
