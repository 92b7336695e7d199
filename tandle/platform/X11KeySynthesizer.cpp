/*
 * Pastes by faking Control+V through XTest on a connection opened at the first paste and kept for
 * later ones. Each paste checks the extension and the key mapping, tells the watcher to skip the
 * coming press, then releases held modifiers and types the chord inside one error trap.
 */
#include "tandle/platform/X11KeySynthesizer.h"

#include "core/support/Log.h"
#include "tandle/platform/KeyCode.h"
#include "tandle/platform/KeyWatcher.h"
#include "tandle/platform/X11KeyDisplay.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tandle {

namespace {

bool isModifierKeysym(KeySym sym) {
    switch (sym) {
    case XK_Shift_L:
    case XK_Shift_R:
    case XK_Control_L:
    case XK_Control_R:
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
    case XK_ISO_Level3_Shift:
    case XK_ISO_Level5_Shift:
    case XK_Mode_switch:
        return true;
    default:
        return false;
    }
}

} // namespace

X11KeySynthesizer::X11KeySynthesizer(KeyWatcher* watcher) : watcher_(watcher) {}

X11KeySynthesizer::~X11KeySynthesizer() = default;

bool X11KeySynthesizer::paste() {
    if (!display_)
        display_ = X11KeyDisplay::open();
    if (!display_)
        return false;
    Display* d = display_->display();
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) {
        Log::error("Keys", "The X server has no XTEST extension; cannot paste");
        return false;
    }
    const KeyCode control = XKeysymToKeycode(d, XK_Control_L);
    const KeyCode v = XKeysymToKeycode(d, XK_v);
    if (control == 0 || v == 0) {
        Log::error("Keys", "The keyboard mapping has no Control or V key; cannot paste");
        return false;
    }
    // Placed after the checks that can fail, so a paste that sends nothing leaves no press to be
    // ignored, and before the keys go out.
    if (watcher_)
        watcher_->ignoreNextPress(keycode::v);
    const std::vector<int> errors = display_->trapErrors([&] {
        char keys[32];
        XQueryKeymap(d, keys);
        for (unsigned code = 8; code < 256; ++code) {
            // One bit per key code, lowest first: code 50 is bit 2 of byte 6.
            const bool down = keys[code / 8] & (1 << (code % 8));
            // A modifier still down would join the chord: a held Shift would make it
            // Control+Shift+V.
            if (down && isModifierKeysym(XkbKeycodeToKeysym(d, KeyCode(code), 0, 0)))
                XTestFakeKeyEvent(d, code, False, CurrentTime);
        }
        XTestFakeKeyEvent(d, control, True, CurrentTime);
        XTestFakeKeyEvent(d, v, True, CurrentTime);
        XTestFakeKeyEvent(d, v, False, CurrentTime);
        XTestFakeKeyEvent(d, control, False, CurrentTime);
    });
    // The trap has synced with the server, so refusals are known here; success says nothing about
    // what the focused window did.
    return errors.empty();
}

} // namespace tandle
