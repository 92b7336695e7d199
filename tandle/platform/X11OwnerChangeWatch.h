#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace tandle {

// Whether the owner of the CLIPBOARD selection has changed since the watch (re)started, from the
// server's own notices (XFIXES) on a connection of its own: another client took it, or its
// owner went away. A reading of another client's contents asks after each answer: what
// straddles a change of owner may mix two copies (the types of one, the text of the next), and
// is not taken. A server that goes away ends the watch, never the process. Used by one thread
// at a time.
class X11OwnerChangeWatch {
public:
    // Connects to `display` ($DISPLAY when null); watches from the moment it returns. Without a
    // connection or without XFIXES it never sees a change.
    explicit X11OwnerChangeWatch(const char* display = nullptr);
    ~X11OwnerChangeWatch();
    X11OwnerChangeWatch(const X11OwnerChangeWatch&) = delete;
    X11OwnerChangeWatch& operator=(const X11OwnerChangeWatch&) = delete;

    // Forgets the changes so far: from now on, ownerChanged() tells of later ones only.
    void restart();
    // Whether the owner has changed since the watch (re)started. Asks the server, so every
    // change it made before this call is seen.
    bool ownerChanged();
    // The connection's file descriptor, readable when the server has news; -1 without one, or
    // once the server has gone away.
    int descriptor() const;

private:
    // Reads every notice the server has sent so far.
    void drainNotices();
    // Watching, and the server still there.
    bool alive() const;

    xcb_connection_t* connection_ = nullptr;
    std::uint8_t notifyEvent_ = 0; // the code of the extension's selection notice
    bool watching_ = false;
    bool changed_ = false;
};

} // namespace tandle
