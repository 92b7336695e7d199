#include "tandle/platform/X11KeyboardHold.h"

#include "core/support/Log.h"
#include "tandle/platform/X11KeyDisplay.h"
#include "tandle/platform/X11KeyThread.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <string>
#include <utility>

namespace tandle {

struct X11KeyboardHold::KeptKey {
    XKeyEvent event;
};

X11KeyboardHold::X11KeyboardHold(X11KeyDisplay& display, X11KeyThread& thread,
                                 std::chrono::milliseconds limit)
    : display_(display), thread_(thread), limit_(limit) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    canRetype_ = XTestQueryExtension(display_.display(), &event, &error, &major, &minor);
}

X11KeyboardHold::~X11KeyboardHold() = default;

bool X11KeyboardHold::take() {
    bool held = false;
    const unsigned pressHold = pressHold_;
    thread_.run([&] {
        if (pressHold != 0) {
            // The keys since the press: gone on already once its hold has ended.
            held = held_ && number_ == pressHold;
            taken_ = taken_ || held;
            if (held)
                ending_ = Ending::none;
            return;
        }
        if (held_) {
            // Taken again before an ending came: the keyboard stays, the keys kept with it.
            taken_ = true;
            ending_ = Ending::none;
            held = true;
            return;
        }
        held = grab();
        taken_ = held;
    });
    return held;
}

void X11KeyboardHold::handTo(WindowId window) {
    thread_.run([&] {
        if (!held_)
            return;
        target_ = window;
        ending_ = Ending::handOver;
        endWhenHotkeysUp();
    });
}

void X11KeyboardHold::release() {
    thread_.run([&] {
        if (!held_)
            return;
        ending_ = Ending::giveBack;
        endWhenHotkeysUp();
    });
}

void X11KeyboardHold::pressHandled(unsigned hold) {
    pressHold_ = 0;
    thread_.post([this, hold] {
        if (held_ && number_ == hold && !taken_ && ending_ == Ending::none) {
            ending_ = Ending::giveBack;
            endWhenHotkeysUp();
        }
    });
}

unsigned X11KeyboardHold::beginAtPress() {
    if (finishing_) {
        // Read while the last hold ends: the keys from here on are the next hold's, which
        // begins once this one has ended.
        if (!beginAfterEnding_) {
            beginAfterEnding_ = true;
            nextFrom_ = kept_.size();
        }
        return number_ + 1;
    }
    if (held_)
        return number_;
    if (!grab())
        return 0;
    taken_ = false;
    return number_;
}

bool X11KeyboardHold::grab() {
    int status = GrabFrozen;
    // Taken while the press's own grab is active, this takes over from it: the keys after the
    // press come here.
    display_.trapErrors([&] {
        status = XGrabKeyboard(display_.display(), display_.rootWindow(), False, GrabModeAsync,
                               GrabModeAsync, CurrentTime);
    });
    if (status != GrabSuccess) {
        Log::info("Keys", "Another application holds the keyboard: the keys typed while the "
                          "panel comes up go on to the window that has the focus");
        return false;
    }
    Window focus = 0;
    int revert = 0;
    display_.trapErrors([&] { XGetInputFocus(display_.display(), &focus, &revert); });
    focusAtPress_ = focus;
    ++number_;
    Log::debug("Keys", "Keyboard held (" + std::to_string(number_) + ")");
    setHeld(true);
    ending_ = Ending::none;
    kept_.clear();
    thread_.setDeadline(X11KeyThread::Clock::now() + limit_);
    return true;
}

void X11KeyboardHold::setHeld(bool held) {
    held_ = held;
    heldNow_.store(held);
    if (!held)
        thread_.setDeadline(std::nullopt);
}

bool X11KeyboardHold::keep(const XEvent& event) {
    if (event.type != KeyPress && event.type != KeyRelease)
        return false;
    if (beginAfterEnding_) {
        kept_.push_back(KeptKey{event.xkey});
        return true;
    }
    if (retyping_) {
        retype({KeptKey{event.xkey}});
        return true;
    }
    if (!held_)
        return false;
    kept_.push_back(KeptKey{event.xkey});
    return true;
}

void X11KeyboardHold::hotkeysUp() {
    if (held_ && ending_ != Ending::none && !finishing_)
        finish();
}

void X11KeyboardHold::limitPassed() {
    if (!held_ || finishing_)
        return;
    Log::info("Keys", "The keys held for a panel waited their longest: they go on");
    if (ending_ != Ending::handOver)
        ending_ = Ending::giveBack;
    finish();
}

void X11KeyboardHold::endNow() {
    if (!held_ || finishing_)
        return;
    if (ending_ != Ending::handOver)
        ending_ = Ending::giveBack;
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
        giveBackNow();
    finishing_ = false;
    if (!std::exchange(beginAfterEnding_, false))
        return;
    std::vector<KeptKey> early = std::exchange(kept_, {});
    if (grab()) {
        taken_ = false;
        kept_ = std::move(early);
        return;
    }
    display_.trapErrors([&] { retype(early); });
}

std::vector<X11KeyboardHold::KeptKey> X11KeyboardHold::keysOfThisHold() {
    if (!beginAfterEnding_)
        return std::exchange(kept_, {});
    std::vector<KeptKey> keys(kept_.begin(), kept_.begin() + std::ptrdiff_t(nextFrom_));
    kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(nextFrom_));
    nextFrom_ = 0;
    return keys;
}

void X11KeyboardHold::readPending() {
    Display* d = display_.display();
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (handleRead)
            handleRead(event);
        else
            keep(event);
    }
}

void X11KeyboardHold::handOverNow() {
    Display* d = display_.display();
    // The keyboard frozen: keys typed from now on wait in the server, and once the grab goes,
    // reach the focused window after those handed on here. Only this thread, which waits for
    // nothing, thaws it, a moment later.
    display_.trapErrors([&] {
        XGrabKeyboard(d, display_.rootWindow(), False, GrabModeAsync, GrabModeSync, CurrentTime);
    });
    // Every key that came before the freeze is read now.
    readPending();
    const std::vector<KeptKey> keys = keysOfThisHold();
    const WindowId window = target_;
    Log::debug("Keys", std::to_string(keys.size()) + " keys handed to window " +
                           std::to_string(window) + " (" + std::to_string(number_) + ")");
    setHeld(false);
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

void X11KeyboardHold::giveBackNow() {
    Display* d = display_.display();
    // Every key the server sent so far is read first.
    XSync(d, False);
    readPending();
    const std::vector<KeptKey> keys = keysOfThisHold();
    Log::debug("Keys", std::to_string(keys.size()) + " keys go on to the focused window (" +
                           std::to_string(number_) + ")");
    setHeld(false);
    ending_ = Ending::none;
    // Let go and typed again in one go, before the server turns to another client: a key typed
    // meanwhile comes after them.
    display_.trapErrors([&] {
        XUngrabKeyboard(d, CurrentTime);
        retype(keys);
    });
    // Keys on their way before the grab went came after those kept: typed again after them.
    retyping_ = true;
    readPending();
    retyping_ = false;
    XFlush(d);
}

void X11KeyboardHold::retype(const std::vector<KeptKey>& keys) {
    Display* d = display_.display();
    for (const KeptKey& key : keys) {
        const bool press = key.event.type == KeyPress;
        if (canRetype_) {
            XTestFakeKeyEvent(d, key.event.keycode, press ? True : False, CurrentTime);
            continue;
        }
        // Without XTest the window that had the focus is sent them, which some programs ignore.
        if (focusAtPress_ == 0 || focusAtPress_ == PointerRoot)
            continue;
        XEvent sent{};
        sent.xkey = key.event;
        sent.xkey.window = focusAtPress_;
        sent.xkey.subwindow = None;
        XSendEvent(d, focusAtPress_, True, press ? KeyPressMask : KeyReleaseMask, &sent);
    }
}

} // namespace tandle
