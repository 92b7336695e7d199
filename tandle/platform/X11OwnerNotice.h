#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace tandle {

// One notice of the XFIXES extension that the CLIPBOARD selection changed owner: taken by a
// client, given up, or lost with its owner's window or connection. XFIXES is spoken by its wire
// format: its XCB binding is not among our build dependencies, and Xlib's would end the whole
// process from a reading thread when the server goes away (its I/O error handler exits).
struct X11OwnerNotice {
    enum class Cause : std::uint8_t { taken = 0, windowGone = 1, clientGone = 2 };

    Cause cause = Cause::taken;
    std::uint32_t owner = 0;         // the new owner's window; 0 when nobody owns it now
    std::uint32_t selectionTime = 0; // when the owner took it: each taking has its own

    // Asks the server to send `connection` a notice at every change of the CLIPBOARD's owner,
    // from the moment this returns. The notices' event code, or nothing without XFIXES.
    static std::optional<std::uint8_t> listen(xcb_connection_t* connection);
    // The notice in `event` (an xcb_generic_event_t), when it is one (its code being `code`).
    static std::optional<X11OwnerNotice> of(const void* event, std::uint8_t code);
};

} // namespace tandle
