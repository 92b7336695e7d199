#pragma once

#include "tandle/platform/GlobalHotkeys.h"
#include "tandle/platform/KeyboardHold.h"

#include <chrono>
#include <map>
#include <memory>
#include <set>

union _XEvent;

namespace tandle {

class X11KeyDisplay;
class X11KeyboardHold;
class X11KeyboardWatchdog;

// Global hot keys as passive key grabs on the root window, one for each state of Caps Lock and
// Num Lock, so the chord works whatever the lock keys say. Grabs are renewed when the keyboard
// mapping changes; a press fires once however long the key is held. For a chord that holds the
// keys until handled, the keyboard freezes at its press until then, so that a handler may hold
// the keyboard (keyboardHold) from that press on, before any later key reaches another window.
class X11Hotkeys final : public GlobalHotkeys {
public:
    // Null when no X display can be opened. The keyboard this holds is let go once the main
    // thread has not answered for `stallPatience`.
    static std::unique_ptr<X11Hotkeys>
    open(std::chrono::milliseconds stallPatience = std::chrono::seconds(5));
    ~X11Hotkeys() override;

    std::optional<Registration>
    registerHotkey(HotkeyChord chord, HotkeyId id,
                   HotkeyPress press = HotkeyPress::letsKeysPass) override;
    void unregisterHotkey(Registration registration) override;

    // The keyboard held on this connection, for the keys typed after a press.
    KeyboardHold& keyboardHold();

private:
    struct Grab {
        HotkeyChord chord;
        HotkeyId id;
        HotkeyPress press = HotkeyPress::letsKeysPass;
        unsigned keycode = 0;   // 0 while the current keymap has no such key
        unsigned modifiers = 0; // X modifier bits, without the lock bits
    };
    struct Masks {
        unsigned numLock = 0;
        unsigned alt = 0;
        unsigned super = 0;
    };

    X11Hotkeys(std::unique_ptr<X11KeyDisplay> display, std::chrono::milliseconds stallPatience);
    void handleEvent(_XEvent& event);
    // Fires the hot key a press is for, if any; false when it is no hot key's.
    bool handlePress(const _XEvent& event);
    // Whether a hot key that fired is still down, as the server says now.
    bool hotkeyStillDown();
    void readModifierMasks();
    // Fills keycode and modifiers and grabs every lock variant; false (nothing held) if refused.
    // The key and modifier bits of the chord under the current keymap; keycode 0 when the map
    // has no such key.
    Grab resolved(const Grab& grab) const;
    bool grab(Grab& grab);
    // `numLock` is the Num Lock bit the grab was made with.
    void ungrab(const Grab& grab, unsigned numLock);
    void regrabAll();

    std::unique_ptr<X11KeyDisplay> display_;
    std::unique_ptr<X11KeyboardHold> hold_;
    std::unique_ptr<X11KeyboardWatchdog> watchdog_;
    Masks masks_;
    std::map<Registration, Grab> grabs_;
    std::set<unsigned> keysDown_; // keycodes that fired and are not released yet
    Registration nextRegistration_ = 1;
};

} // namespace tandle
