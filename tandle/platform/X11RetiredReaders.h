#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct xcb_connection_t;

namespace tandle {

// The windows of clipboard readers given up while an owner still owed them an answer. An owner
// that writes its answer to a window that has gone dies of the error, on Xlib's default handler,
// clipboard and all; so such a reader's window is kept on the server after its connection has
// closed (its close-down mode set to retain), and this keeper, on one connection of its own,
// takes what the owner still sends (the chunks of an incremental answer too, so its sender
// finishes) and lets the window go once the answer has come whole or its owner has gone. The
// process holds no thread and no connection per such owner, however long it hangs. A kept
// window is moved inside its owner's window, so it goes with its owner even once this process
// has ended or been killed, with nobody left to let it go.
class X11RetiredReaders {
public:
    // What a reader given up is still owed, and where it comes.
    struct Owed {
        std::uint32_t window = 0;   // the reader's window
        std::uint32_t property = 0; // where the answer, or its next chunk, is written
        std::uint32_t owner = 0;    // the window of the owner that owes it; 0 when unknown
        bool chunks = false;        // the rest of an incremental answer, not the answer itself
        // Another resource of the reader's retained connection, which outlives its window:
        // the server lets the connection's slot go only when asked to through one of them.
        std::uint32_t handle = 0;
    };
    // Windows kept at once: each holds one of the server's client slots until it goes. Past it,
    // the longest kept is let go (its owner has hung the longest).
    static constexpr std::size_t maxKept = 32;

    // Connects to `display` ($DISPLAY when null).
    explicit X11RetiredReaders(const char* display = nullptr);
    // Windows still owed an answer stay on the server, inside their owners' windows: their
    // owners are never harmed, and the windows go with them.
    ~X11RetiredReaders();
    X11RetiredReaders(const X11RetiredReaders&) = delete;
    X11RetiredReaders& operator=(const X11RetiredReaders&) = delete;

    // Any thread, before the reader's connection closes: watches over `owed`. False when there
    // is nothing to keep (the owner has gone already) or no connection to keep it with.
    bool adopt(const Owed& owed);
    // Readable when the server has news for the keeper; serve() then.
    int descriptor() const;
    // Takes what owners sent and lets go of windows owed nothing more. Any thread, one at a time.
    void serve();
    std::size_t kept() const;

private:
    struct Kept {
        Owed owed;
        std::chrono::steady_clock::time_point since;
    };
    // Whether everything owed to `kept` has come; it takes what came meanwhile.
    bool settle(Kept& kept);
    void release(const Kept& kept);
    bool connected() const;

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t incr_ = 0;
    mutable std::mutex mutex_;
    std::vector<Kept> kept_; // oldest first
};

} // namespace tandle
