#pragma once

#include "tandle/platform/FocusTracker.h"

#include <chrono>

namespace tandle {

// The whole keyboard held by this application for a moment: every key typed meanwhile is kept,
// in the order typed, instead of reaching the window that has the focus, and is handed on later
// to the window it was meant for. Taken at the press of the summon shortcut, so that no key typed
// while a panel comes up lands in the window behind it. The hold keeps its own limit, whatever
// the thread that asked for it does. Asked from the main thread.
class KeyboardHold {
public:
    using WindowId = FocusTracker::WindowId;

    // Longest a hold lasts from the press that began it, unless said otherwise: then the keys
    // kept go on to the window they were typed for, and the keyboard is let go.
    static constexpr std::chrono::milliseconds defaultLimit{3000};

    virtual ~KeyboardHold() = default;

    // This hold's limit.
    virtual std::chrono::milliseconds limit() const = 0;

    // Holds the keyboard from now on; true when it is held. Asked while a hot key's press is being
    // handled, every key typed after that press is kept, however late the press is handled,
    // unless the hold's limit has passed meanwhile. False when another application holds the
    // keyboard, or the keys typed since the press have gone on already.
    virtual bool take() = 0;
    virtual bool isHeld() const = 0;
    // Hands the keys kept to `window`, in the order typed, as the window system would have given
    // them to it had it had the focus, then lets the keyboard go: later keys reach the focused
    // window itself, after these. `window` should have the focus by now.
    virtual void handTo(WindowId window) = 0;
    // Lets the keyboard go; the keys kept go on, in order, to the window they were typed for:
    // the one that had the focus at the press, if it can still take it, else the focused one.
    virtual void release() = 0;
};

} // namespace tandle
