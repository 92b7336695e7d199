/*
 * Speaks the few XFIXES requests needed for CLIPBOARD owner notices directly over XCB. listen()
 * looks up the selection's atom and the extension, agrees on a version and selects the notices,
 * waiting for the server at each step; the event code it returns is what of() needs to recognise
 * and decode an event later.
 */
#include "tandle/platform/X11OwnerNotice.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/uio.h>
#include <type_traits>

namespace tandle {

namespace {

// Not const and shared by all calls: XCB gives the extension an id on first use, stores it here
// and finds its cached data by it.
xcb_extension_t fixesExtension = {"XFIXES", 0};
constexpr std::uint8_t queryVersionRequest = 0;
constexpr std::uint8_t selectSelectionInputRequest = 2;
// A new owner, the owner's window destroyed, the owner's connection closed.
constexpr std::uint32_t everyOwnerChange = 1 | 2 | 4;
constexpr std::uint8_t selectionNotifyEvent = 0; // after the extension's first event code

// These structs are the bytes on the wire, so the order and width of their fields must not change.
// Each field falls on its natural alignment, which leaves no padding: 12 bytes here, 1 + 1 + 2 + 4
// + 4.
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
struct SelectionNotify {
    std::uint8_t responseType, subtype;
    std::uint16_t sequence;
    std::uint32_t window, owner, selection, timestamp, selectionTimestamp;
};

// Sends one request of the extension; XCB fills in the opcodes and the length.
template <class Request> unsigned send(xcb_connection_t* c, Request& request, bool hasReply) {
    const xcb_protocol_request_t header = {
        1, &fixesExtension,
        std::is_same_v<Request, QueryVersion> ? queryVersionRequest : selectSelectionInputRequest,
        static_cast<std::uint8_t>(hasReply ? 0 : 1)};
    // XCB uses the two entries before the one it is handed for itself, so the request sits in the
    // third.
    iovec parts[3] = {};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    return xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &header);
}

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

std::optional<std::uint8_t> X11OwnerNotice::listen(xcb_connection_t* c) {
    if (!c || xcb_connection_has_error(c))
        return std::nullopt;
    const char clipboard[] = "CLIPBOARD";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof clipboard - 1, clipboard), nullptr),
        &std::free);
    // This reply belongs to the connection's cache and must not be freed, unlike the others here.
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c, &fixesExtension);
    if (!atom || !fixes || !fixes->present)
        return std::nullopt;
    // The server takes no other request of the extension before the version is agreed on.
    QueryVersion version{0, 0, 0, 5, 0};
    Reply<void> agreed(xcb_wait_for_reply(c, send(c, version, true), nullptr), &std::free);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!agreed || !screen)
        return std::nullopt;
    SelectSelectionInput select{0, 0, 0, screen->root, atom->atom, everyOwnerChange};
    // Once the server has answered, it reports every later change of owner to us.
    Reply<xcb_generic_error_t> refused(xcb_request_check(c, {send(c, select, false)}), &std::free);
    if (refused)
        return std::nullopt;
    return static_cast<std::uint8_t>(fixes->first_event + selectionNotifyEvent);
}

std::optional<X11OwnerNotice> X11OwnerNotice::of(const void* event, std::uint8_t code) {
    if (!event || (static_cast<const xcb_generic_event_t*>(event)->response_type & 0x7f) != code)
        return std::nullopt;
    SelectionNotify wire;
    std::memcpy(&wire, event, sizeof wire);
    X11OwnerNotice notice;
    // Any other subtype counts as taken, a selection given up included: only an owner of 0 tells
    // that case apart.
    notice.cause = wire.subtype == 1   ? Cause::windowGone
                   : wire.subtype == 2 ? Cause::clientGone
                                       : Cause::taken;
    notice.owner = wire.owner;
    notice.selectionTime = wire.selectionTimestamp;
    return notice;
}

} // namespace tandle
