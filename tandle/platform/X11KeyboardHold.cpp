#include "tandle/platform/X11KeyboardHold.h"

#include "core/support/Log.h"
#include "tandle/platform/X11KeyDisplay.h"
#include "tandle/platform/X11KeyThread.h"

#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/sync.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace tandle {

struct X11KeyboardHold::KeptKey {
    XKeyEvent event;
};

// Typing keys again through the server's test extension, as the keyboards would. The server
// drops a press of a key that is already down on the device it comes from, and a key the user
// still holds, or types through that extension meanwhile, is down on its keyboard. So each key
// is typed on the keyboard that holds it when typing begins (the extension's own keyboard for
// keys no keyboard holds), and each press comes after a release of its key there: how the core
// protocol tells a repeat. A key ends as its keyboard has it by then, so the user's own release
// of a key held through this lets it go.
class X11KeyboardHold::Retyping {
public:
    explicit Retyping(Display* d) : d_(d) {
        int major = 2;
        int minor = 0;
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (!XQueryExtension(d_, "XInputExtension", &opcode, &event, &error) ||
            XIQueryVersion(d_, &major, &minor) != Success)
            return;
        int pointer = 0;
        if (!XIGetClientPointer(d_, 0, &pointer))
            return;
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(d_, XIAllDevices, &count);
        int keyboard = 0; // the master keyboard paired with the client pointer
        for (int i = 0; i < count; ++i) {
            if (devices[i].deviceid == pointer)
                keyboard = devices[i].attachment;
        }
        for (int i = 0; i < count; ++i) {
            const XIDeviceInfo& info = devices[i];
            if (info.use != XISlaveKeyboard || info.attachment != keyboard || !info.enabled)
                continue;
            XDevice* device = XOpenDevice(d_, XID(info.deviceid));
            if (!device)
                continue;
            std::bitset<256> down;
            if (XDeviceState* state = XQueryDeviceState(d_, device)) {
                auto* item = reinterpret_cast<XInputClass*>(state->data);
                for (int c = 0; c < state->num_classes; ++c) {
                    if (item->c_class == KeyClass) {
                        const auto* keys = reinterpret_cast<XKeyState*>(item);
                        for (std::size_t k = 0; k < down.size(); ++k)
                            down[k] = (keys->keys[k / 8] >> (k % 8)) & 1;
                    }
                    item = reinterpret_cast<XInputClass*>(reinterpret_cast<char*>(item) +
                                                          item->length);
                }
                XFreeDeviceState(state);
            }
            keyboards_.push_back(device);
            for (std::size_t k = 0; k < 256; ++k) {
                if (down[k] && !holder_[k])
                    holder_[k] = device;
            }
        }
        XIFreeDeviceInfo(devices);
    }
    ~Retyping() {
        for (XDevice* device : keyboards_)
            XCloseDevice(d_, device);
    }
    Retyping(const Retyping&) = delete;
    Retyping& operator=(const Retyping&) = delete;

    void type(unsigned keycode, bool press) {
        const std::size_t k = keycode & 0xff;
        // Whether the key is down there by now is not asked: the user may be typing it through
        // the same device meanwhile. A release of a key that is up is dropped by the server.
        if (press)
            fake(k, false);
        fake(k, press);
    }

private:
    void fake(std::size_t keycode, bool press) {
        if (XDevice* device = holder_[keycode]) {
            XTestFakeDeviceKeyEvent(d_, device, unsigned(keycode), press ? True : False, nullptr, 0,
                                    CurrentTime);
            return;
        }
        XTestFakeKeyEvent(d_, unsigned(keycode), press ? True : False, CurrentTime);
    }

    Display* d_;
    std::vector<XDevice*> keyboards_;
    std::array<XDevice*, 256> holder_{}; // the keyboard that held the key when typing began
};

X11KeyboardHold::X11KeyboardHold(X11KeyDisplay& display, X11KeyThread& thread,
                                 std::chrono::milliseconds limit)
    : display_(display), thread_(thread), limit_(limit) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    canRetype_ = XTestQueryExtension(display_.display(), &event, &error, &major, &minor);
    // The server's clock, to count a hold's limit from its press, whenever it is read.
    if (XSyncQueryExtension(display_.display(), &event, &error) &&
        XSyncInitialize(display_.display(), &major, &minor)) {
        int count = 0;
        XSyncSystemCounter* counters = XSyncListSystemCounters(display_.display(), &count);
        for (int i = 0; i < count; ++i) {
            if (std::strcmp(counters[i].name, "SERVERTIME") == 0)
                serverClock_ = counters[i].counter;
        }
        if (counters)
            XSyncFreeSystemCounterList(counters);
    }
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

bool X11KeyboardHold::keysWentOn(unsigned hold) {
    bool held = false;
    thread_.run([&] { held = held_ && number_ == hold; });
    return !held;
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

std::optional<unsigned long> X11KeyboardHold::serverTime() {
    if (serverClock_ == 0)
        return std::nullopt;
    XSyncValue value;
    if (!XSyncQueryCounter(display_.display(), serverClock_, &value))
        return std::nullopt;
    return (unsigned long)XSyncValueLow32(value);
}

X11KeyboardHold::Begun X11KeyboardHold::beginAtPress(unsigned long pressTime,
                                                     std::optional<unsigned long> releaseTime) {
    if (finishing_) {
        // Read while the last hold ends: the keys from here on are the next hold's, which
        // begins once this one has ended.
        if (!beginAfterEnding_) {
            beginAfterEnding_ = true;
            nextFrom_ = kept_.size();
        }
        return {number_ + 1, false};
    }
    if (held_)
        return {number_, false};
    // Taken first: what comes from here on is held, whatever the server's clock says next.
    if (!grab())
        return {};
    taken_ = false;
    const auto now = serverTime();
    if (!now)
        return {number_, false};
    // The server's times are milliseconds that wrap at 32 bits.
    const auto since = [&](unsigned long then) {
        return std::chrono::milliseconds(std::uint32_t(*now - then));
    };
    const std::chrono::milliseconds spent = std::min(since(pressTime), limit_);
    // Once the chord key is up, the press's own grab has ended and keys reach the window in
    // front: read late, the press has lost those. A late press holds the keyboard only to let
    // what its grab sent here go on at once.
    const bool late = spent >= limit_ || (releaseTime && since(*releaseTime) > lateRead);
    thread_.setDeadline(X11KeyThread::Clock::now() +
                        (late ? std::chrono::milliseconds(0) : limit_ - spent));
    return {number_, late};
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
        lateKeys_.push_back(KeptKey{event.xkey});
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
    if (ending_ != Ending::handOver)
        ending_ = Ending::giveBack;
    finish();
    // Told once the keys are back: a log line may wait on another thread.
    Log::info("Keys", "The keys held for a panel waited their longest: they went on");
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
    display_.trapErrors([&] {
        Retyping retyping(display_.display());
        retype(retyping, early);
    });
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
    const unsigned number = number_;
    // What the typing again needs is asked first, so that nothing waits for the server between
    // the last key read and the keyboard let go: a key typed meanwhile comes after them.
    std::optional<Retyping> retyping;
    display_.trapErrors([&] { retyping.emplace(d); });
    // The keys go to the window they were typed for, which had the focus at the press: while
    // they are typed, it has the focus again if it went elsewhere meanwhile (a window that is
    // gone or hidden cannot, and the window that has the focus takes them).
    Window focus = 0;
    int revert = RevertToParent;
    display_.trapErrors([&] { XGetInputFocus(d, &focus, &revert); });
    const Window typedFor = focusAtPress_;
    bool refocused = false;
    if (canRetype_ && typedFor != focus && typedFor != None && typedFor != PointerRoot) {
        refocused =
            display_.trapErrors([&] { XSetInputFocus(d, typedFor, RevertToParent, CurrentTime); })
                .empty();
    }
    // Every key the server sent so far is read, then let go and typed again in one go.
    XSync(d, False);
    readPending();
    const std::vector<KeptKey> keys = keysOfThisHold();
    setHeld(false);
    ending_ = Ending::none;
    display_.trapErrors([&] {
        XUngrabKeyboard(d, CurrentTime);
        retype(*retyping, keys);
    });
    // Keys on their way before the grab went came after those kept: typed again after them.
    retyping_ = true;
    readPending();
    retyping_ = false;
    display_.trapErrors([&] {
        retype(*retyping, std::exchange(lateKeys_, {}));
        if (refocused)
            XSetInputFocus(d, focus, revert, CurrentTime);
        retyping.reset();
    });
    Log::debug("Keys", std::to_string(keys.size()) + " keys went on to window " +
                           std::to_string(refocused ? typedFor : focus) + " (" +
                           std::to_string(number) + ")");
}

void X11KeyboardHold::retype(Retyping& retyping, const std::vector<KeptKey>& keys) {
    Display* d = display_.display();
    for (const KeptKey& key : keys) {
        const bool press = key.event.type == KeyPress;
        if (canRetype_) {
            retyping.type(key.event.keycode, press);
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
