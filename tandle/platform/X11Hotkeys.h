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
class X11KeyThread;
class X11KeyboardHold;

// Global hot keys as passive key grabs on the root window, one for each state of Caps Lock and
// Num Lock, so the chord works whatever the lock keys say. Grabs are renewed when the keyboard
// mapping changes; a press fires once however long the key is held. The connection is read by a
// thread of its own, which never waits for the main thread: the grabs never freeze the keyboard,
// and for a chord that holds the keys until handled, that thread takes the keyboard the moment
// it reads the press (keyboardHold), before the key is let go and a later key reaches another
// window; the press is then handled on the main thread.
class X11Hotkeys final : public GlobalHotkeys {
public:
    // Null when no X display can be opened. `holdLimit` is the longest the keys are held.
    static std::unique_ptr<X11Hotkeys>
    open(std::chrono::milliseconds holdLimit = KeyboardHold::defaultLimit);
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

    X11Hotkeys(std::unique_ptr<X11KeyDisplay> display, std::chrono::milliseconds holdLimit);
    // The reading thread from here on, unless said otherwise.
    void readEvents();
    void handleEvent(_XEvent& event);
    std::optional<Registration> registerOnThread(HotkeyChord chord, HotkeyId id, HotkeyPress press);
    // Fires the hot key a press is for, if any; false when it is no hot key's.
    bool handlePress(const _XEvent& event);
    // Main thread: offers a press to the handlers; the keys held from it go on unless taken.
    void deliverPress(HotkeyId id, unsigned hold);
    // When the release of `keycode` that follows the press being read was made, if it has been
    // read too.
    std::optional<unsigned long> releaseRead(unsigned keycode);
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
    std::unique_ptr<X11KeyThread> thread_;
    std::unique_ptr<X11KeyboardHold> hold_;
    Masks masks_;
    std::map<Registration, Grab> grabs_;
    std::set<unsigned> keysDown_; // keycodes that fired and are not released yet
    Registration nextRegistration_ = 1;
};

} // namespace tandle
