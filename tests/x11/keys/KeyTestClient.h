#pragma once

#include <QProcess>
#include <QStringList>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <optional>
#include <vector>

namespace tandle::test {

// Another X client of the test's server: it types with xdotool, holds grabs and owns windows.
class KeyTestClient {
public:
    KeyTestClient() : display_(XOpenDisplay(nullptr)) {}
    ~KeyTestClient() {
        if (display_)
            XCloseDisplay(display_);
    }
    KeyTestClient(const KeyTestClient&) = delete;
    KeyTestClient& operator=(const KeyTestClient&) = delete;

    Display* display() const { return display_; }
    unsigned keycode(KeySym sym) const { return XKeysymToKeycode(display_, sym); }

    // Types key chords in xdotool's names ("ctrl+b", "Num_Lock"), in order.
    static bool type(const QStringList& chords) {
        return QProcess::execute("xdotool", QStringList{"key"} + chords) == 0;
    }
    static bool run(const QStringList& arguments) {
        return QProcess::execute("xdotool", arguments) == 0;
    }

    // Presses and releases the key `keycode` as a keyboard would, the modifier keys `held` down
    // around it: by key code, so the active layout group decides what it types.
    bool tap(unsigned keycode, const std::vector<KeySym>& held = {}) {
        for (KeySym modifier : held)
            XTestFakeKeyEvent(display_, this->keycode(modifier), True, CurrentTime);
        XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
        XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            XTestFakeKeyEvent(display_, this->keycode(*it), False, CurrentTime);
        return sync() == 0;
    }
    // Locks the keyboard's layout group (0 is the first); true once the server reports it.
    bool lockGroup(unsigned group) {
        if (!XkbLockGroup(display_, XkbUseCoreKbd, group) || sync() != 0)
            return false;
        XkbStateRec state{};
        return XkbGetState(display_, XkbUseCoreKbd, &state) == Success && state.group == group;
    }

    // Grabs the chord on the root window; false when the server refused it (BadAccess).
    bool grab(unsigned keycode, unsigned modifiers) {
        XGrabKey(display_, int(keycode), modifiers, DefaultRootWindow(display_), True,
                 GrabModeAsync, GrabModeAsync);
        return sync() == 0;
    }
    void ungrab(unsigned keycode, unsigned modifiers) {
        XUngrabKey(display_, int(keycode), modifiers, DefaultRootWindow(display_));
        sync();
    }
    // Whether some other client holds the chord now; leaves no grab behind.
    bool heldElsewhere(unsigned keycode, unsigned modifiers) {
        if (!grab(keycode, modifiers))
            return true;
        ungrab(keycode, modifiers);
        return false;
    }

    // A mapped window with the keyboard focus that records key presses.
    Window focusedWindow() {
        Window w =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(display_, w, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapWindow(display_, w);
        XEvent event;
        do {
            XWindowEvent(display_, w, StructureNotifyMask, &event);
        } while (event.type != MapNotify);
        XSetInputFocus(display_, w, RevertToParent, CurrentTime);
        sync();
        return w;
    }
    // The next key press on the window, waiting at most `ms`.
    std::optional<XKeyEvent> nextKeyPress(Window w, int ms = 5000) {
        for (int waited = 0; waited < ms; waited += 10) {
            XEvent event;
            while (XCheckWindowEvent(display_, w, KeyPressMask | KeyReleaseMask, &event)) {
                if (event.type == KeyPress)
                    return event.xkey;
            }
            pollConnection(10);
        }
        return std::nullopt;
    }

private:
    int sync() {
        lastError_ = 0;
        current_ = this;
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
            current_->lastError_ = e->error_code;
            return 0;
        });
        XSync(display_, False);
        XSetErrorHandler(previous);
        current_ = nullptr;
        return lastError_;
    }
    void pollConnection(int ms);

    Display* display_;
    int lastError_ = 0;
    static inline KeyTestClient* current_ = nullptr;
};

} // namespace tandle::test

#include <poll.h>

inline void tandle::test::KeyTestClient::pollConnection(int ms) {
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    ::poll(&p, 1, ms);
    XEventsQueued(display_, QueuedAfterReading);
}
