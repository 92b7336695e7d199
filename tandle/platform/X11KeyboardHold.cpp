#include "tandle/platform/X11KeyboardHold.h"

#include "core/support/Log.h"
#include "tandle/platform/X11KeyDisplay.h"

#include <X11/Xlib.h>

#include <utility>

namespace tandle {

struct X11KeyboardHold::KeptKey {
    XKeyEvent event;
};

X11KeyboardHold::X11KeyboardHold(X11KeyDisplay& display) : display_(display) {}

X11KeyboardHold::~X11KeyboardHold() {
    if (held_)
        letGo();
}

bool X11KeyboardHold::take() {
    if (held_) {
        // Taken again before an ending came: the keyboard stays, for new keys.
        if (ending_ == Ending::drop)
            kept_.clear();
        ending_ = Ending::none;
        return true;
    }
    int status = GrabFrozen;
    // Asked while the press of a hot key is handled, this takes over the grab that press
    // activated (frozen until now): the keys after it come here, however late it is answered.
    display_.trapErrors([&] {
        status = XGrabKeyboard(display_.display(), display_.rootWindow(), False, GrabModeAsync,
                               GrabModeAsync, CurrentTime);
    });
    if (status != GrabSuccess) {
        Log::info("Keys", "Another application holds the keyboard: the keys typed while the "
                          "panel comes up go on to the window that has the focus");
        return false;
    }
    held_ = true;
    ending_ = Ending::none;
    kept_.clear();
    return true;
}

bool X11KeyboardHold::keep(const XEvent& event) {
    if (!held_ || (event.type != KeyPress && event.type != KeyRelease))
        return false;
    if (ending_ != Ending::drop)
        kept_.push_back(KeptKey{event.xkey});
    return true;
}

void X11KeyboardHold::handTo(WindowId window) {
    if (!held_)
        return;
    target_ = window;
    ending_ = Ending::handOver;
    endWhenHotkeysUp();
}

void X11KeyboardHold::release() {
    if (!held_)
        return;
    kept_.clear();
    ending_ = Ending::drop;
    endWhenHotkeysUp();
}

void X11KeyboardHold::hotkeysUp() {
    if (held_ && ending_ != Ending::none && !finishing_)
        finish();
}

void X11KeyboardHold::endWhenHotkeysUp() {
    // Let go while a hot key is down, its release would reach the window in front and its
    // repeats fire it again.
    if (!hotkeyDown || !hotkeyDown())
        finish();
}

void X11KeyboardHold::finish() {
    finishing_ = true;
    if (ending_ == Ending::handOver)
        handOverNow();
    else
        letGo();
    finishing_ = false;
}

void X11KeyboardHold::handOverNow() {
    Display* d = display_.display();
    // The keyboard frozen: keys typed from now on wait in the server, and once the grab goes,
    // reach the focused window after those handed on here.
    display_.trapErrors([&] {
        XGrabKeyboard(d, display_.rootWindow(), False, GrabModeAsync, GrabModeSync, CurrentTime);
    });
    // Every key that came before the freeze is read now.
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (handleRead)
            handleRead(event);
        else
            keep(event);
    }
    const std::vector<KeptKey> keys = std::exchange(kept_, {});
    const WindowId window = target_;
    held_ = false;
    ending_ = Ending::none;
    const std::vector<int> errors = display_.trapErrors([&] {
        for (const KeptKey& key : keys) {
            XEvent sent{};
            sent.xkey = key.event;
            sent.xkey.window = window;
            sent.xkey.subwindow = None;
            XSendEvent(d, window, False, key.event.type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       &sent);
        }
        XUngrabKeyboard(d, CurrentTime);
    });
    if (!errors.empty())
        Log::info("Keys", "The keys typed while a panel came up could not be handed to it");
}

void X11KeyboardHold::letGo() {
    held_ = false;
    ending_ = Ending::none;
    kept_.clear();
    display_.trapErrors([&] { XUngrabKeyboard(display_.display(), CurrentTime); });
}

} // namespace tandle
