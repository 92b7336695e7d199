#pragma once

#include "tandle/platform/GlobalHotkeys.h"

#include <map>
#include <memory>
#include <set>

union _XEvent;

namespace tandle {

class X11KeyDisplay;

// Global hot keys as passive key grabs on the root window, one for each state of Caps Lock and
// Num Lock, so the chord works whatever the lock keys say. Grabs are renewed when the keyboard
// mapping changes; a press fires once however long the key is held.
class X11Hotkeys final : public GlobalHotkeys {
public:
    // Null when no X display can be opened.
    static std::unique_ptr<X11Hotkeys> open();
    ~X11Hotkeys() override;

    std::optional<Registration> registerHotkey(HotkeyChord chord, HotkeyId id) override;
    void unregisterHotkey(Registration registration) override;

private:
    struct Grab {
        HotkeyChord chord;
        HotkeyId id;
        unsigned keycode = 0;   // 0 while the current keymap has no such key
        unsigned modifiers = 0; // X modifier bits, without the lock bits
    };
    struct Masks {
        unsigned numLock = 0;
        unsigned alt = 0;
        unsigned super = 0;
    };

    explicit X11Hotkeys(std::unique_ptr<X11KeyDisplay> display);
    void handleEvent(_XEvent& event);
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
    Masks masks_;
    std::map<Registration, Grab> grabs_;
    std::set<unsigned> keysDown_; // keycodes that fired and are not released yet
    Registration nextRegistration_ = 1;
};

} // namespace tandle
