#pragma once

#include "tandle/platform/KeyboardHold.h"

#include <functional>
#include <vector>

union _XEvent;

namespace tandle {

class X11KeyDisplay;

// The keyboard held as an active grab on the hot keys' own connection: the connection whose
// passive grab caught the press, so the grab taken while that press is handled takes over from
// it before any later key is let through. The keys kept are handed on by sending them to the
// window, which reads them as it reads keys from the keyboard (its layout, input method and
// compose sequences included), while the keyboard is frozen: no key typed meanwhile passes
// those handed on. As the press's own grab would, the hold lasts until every hot key that fired
// is up again, so that their releases and repeats stay with the hot keys.
class X11KeyboardHold final : public KeyboardHold {
public:
    explicit X11KeyboardHold(X11KeyDisplay& display);
    // Lets the keyboard go at once.
    ~X11KeyboardHold() override;
    X11KeyboardHold(const X11KeyboardHold&) = delete;
    X11KeyboardHold& operator=(const X11KeyboardHold&) = delete;

    bool take() override;
    bool isHeld() const override { return held_; }
    void handTo(WindowId window) override;
    void release() override;

    // Keeps a key press or release read from the connection while the keyboard is held (one
    // read while letting go is dropped); false when the keyboard is not held.
    bool keep(const _XEvent& event);
    // Whether a hot key that fired is still down (its release not read yet).
    std::function<bool()> hotkeyDown;
    // The last hot key down was let go: the handover or letting go that waited for it ends.
    void hotkeysUp();
    // Handles what a handover reads from the connection before it lets go: the hot keys' own
    // handling, which keeps the keys through keep().
    std::function<void(_XEvent&)> handleRead;

private:
    struct KeptKey;
    enum class Ending { none, handOver, drop };

    void endWhenHotkeysUp();
    void finish();
    void handOverNow();
    void letGo();

    X11KeyDisplay& display_;
    bool held_ = false;
    Ending ending_ = Ending::none;
    bool finishing_ = false;
    WindowId target_ = 0;
    std::vector<KeptKey> kept_;
};

} // namespace tandle
