#include "tandle/platform/X11Hotkeys.h"

#include "core/support/Log.h"
#include "tandle/platform/X11KeyDisplay.h"
#include "tandle/platform/X11KeyThread.h"
#include "tandle/platform/X11KeyboardHold.h"

#include <QMetaObject>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace tandle {

namespace {
constexpr const char* category = "Keys";
} // namespace

std::unique_ptr<X11Hotkeys> X11Hotkeys::open(std::chrono::milliseconds holdLimit) {
    auto display = X11KeyDisplay::open(X11KeyDisplay::Reading::byOwner);
    if (!display)
        return nullptr;
    return std::unique_ptr<X11Hotkeys>(new X11Hotkeys(std::move(display), holdLimit));
}

X11Hotkeys::X11Hotkeys(std::unique_ptr<X11KeyDisplay> display, std::chrono::milliseconds holdLimit)
    : display_(std::move(display)),
      thread_(std::make_unique<X11KeyThread>(
          *display_, [this] { readEvents(); }, [this] { hold_->limitPassed(); })),
      hold_(std::make_unique<X11KeyboardHold>(*display_, *thread_, holdLimit)) {
    // Held keys then repeat as presses without releases, so one press fires once.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_->display(), True, &supported);
    // Keys read while the keyboard is held carry the state a focused window would read (the
    // layout group included), not the narrower one of a grab: they are handed on as they are.
    unsigned int lookupState = XkbPCF_LookupStateWhenGrabbed;
    XkbSetPerClientControls(display_->display(), XkbPCF_LookupStateWhenGrabbed, &lookupState);
    readModifierMasks();
    hold_->handleRead = [this](XEvent& event) { handleEvent(event); };
    hold_->hotkeyDown = [this] { return hotkeyStillDown(); };
    thread_->start();
}

X11Hotkeys::~X11Hotkeys() {
    thread_->run([this] {
        // Keys kept are the user's: they go on.
        hold_->endNow();
        display_->trapErrors([this] {
            for (const auto& [registration, grab] : grabs_)
                ungrab(grab, masks_.numLock);
        });
    });
    thread_.reset();
    hold_.reset();
}

void X11Hotkeys::readModifierMasks() {
    Display* d = display_->display();
    masks_ = {};
    XModifierKeymap* map = XGetModifierMapping(d);
    if (!map)
        return;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
            if (code == 0)
                continue;
            const KeySym sym = XkbKeycodeToKeysym(d, code, 0, 0);
            const unsigned bit = 1u << modifier;
            if (sym == XK_Num_Lock)
                masks_.numLock |= bit;
            else if ((sym == XK_Alt_L || sym == XK_Alt_R) && modifier > 2)
                masks_.alt |= bit;
            else if ((sym == XK_Super_L || sym == XK_Super_R) && modifier > 2)
                masks_.super |= bit;
        }
    }
    XFreeModifiermap(map);
    // The usual layout when the mapping names neither.
    if (masks_.alt == 0)
        masks_.alt = Mod1Mask;
    if (masks_.super == 0)
        masks_.super = Mod4Mask;
}

X11Hotkeys::Grab X11Hotkeys::resolved(const Grab& g) const {
    Grab out = g;
    out.keycode = 0;
    out.modifiers = 0;
    const auto keysym = keycode::keysymForKeyCode(g.chord.keyCode);
    if (!keysym)
        return out;
    out.keycode = XKeysymToKeycode(display_->display(), *keysym);
    const Qt::KeyboardModifiers qt = keycode::modifiersFromCarbon(g.chord.carbonModifiers);
    if (qt & Qt::ControlModifier)
        out.modifiers |= ControlMask;
    if (qt & Qt::ShiftModifier)
        out.modifiers |= ShiftMask;
    if (qt & Qt::AltModifier)
        out.modifiers |= masks_.alt;
    if (qt & Qt::MetaModifier)
        out.modifiers |= masks_.super;
    return out;
}

bool X11Hotkeys::grab(Grab& g) {
    Display* d = display_->display();
    const Grab wanted = resolved(g);
    g.keycode = wanted.keycode;
    g.modifiers = wanted.modifiers;
    if (g.keycode == 0)
        return false;
    const std::vector<int> errors = display_->trapErrors([&] {
        // Never frozen at the press: a stopped program would hold every key typed after it.
        for (unsigned lock : {0u, unsigned(LockMask), masks_.numLock, LockMask | masks_.numLock})
            XGrabKey(d, int(g.keycode), g.modifiers | lock, display_->rootWindow(), True,
                     GrabModeAsync, GrabModeAsync);
    });
    if (errors.empty())
        return true;
    // BadAccess: another client holds the chord. Release the variants we did get.
    display_->trapErrors([&] { ungrab(g, masks_.numLock); });
    g.keycode = 0;
    return false;
}

void X11Hotkeys::ungrab(const Grab& g, unsigned numLock) {
    if (g.keycode == 0)
        return;
    Display* d = display_->display();
    for (unsigned lock : {0u, unsigned(LockMask), numLock, LockMask | numLock})
        XUngrabKey(d, g.keycode, g.modifiers | lock, display_->rootWindow());
}

std::optional<GlobalHotkeys::Registration>
X11Hotkeys::registerHotkey(HotkeyChord chord, HotkeyId id, HotkeyPress press) {
    std::optional<Registration> registration;
    thread_->run([&] { registration = registerOnThread(chord, id, press); });
    return registration;
}

std::optional<GlobalHotkeys::Registration>
X11Hotkeys::registerOnThread(HotkeyChord chord, HotkeyId id, HotkeyPress press) {
    // One holder per chord, as another application's grab would be refused too.
    const bool taken = std::any_of(grabs_.begin(), grabs_.end(), [&](const auto& entry) {
        return entry.second.chord == chord && entry.second.keycode != 0;
    });
    if (taken)
        return std::nullopt;
    Grab g{chord, id, press};
    if (!grab(g))
        return std::nullopt;
    const Registration registration = nextRegistration_++;
    grabs_.emplace(registration, g);
    return registration;
}

void X11Hotkeys::unregisterHotkey(Registration registration) {
    thread_->run([&] {
        auto it = grabs_.find(registration);
        if (it == grabs_.end())
            return;
        display_->trapErrors([&] { ungrab(it->second, masks_.numLock); });
        keysDown_.erase(it->second.keycode);
        grabs_.erase(it);
    });
}

void X11Hotkeys::regrabAll() {
    const unsigned oldNumLock = masks_.numLock;
    readModifierMasks();
    for (auto& entry : grabs_) {
        Grab& g = entry.second;
        // Most mapping notices (a switch between keyboards, for one) change nothing here; a grab
        // released and taken again would let a press slip through to the focused window.
        const Grab wanted = resolved(g);
        if (g.keycode != 0 && wanted.keycode == g.keycode && wanted.modifiers == g.modifiers &&
            masks_.numLock == oldNumLock)
            continue;
        keysDown_.erase(g.keycode);
        display_->trapErrors([&] { ungrab(g, oldNumLock); });
        if (!grab(g))
            Log::notice(category, "A hot key could not be grabbed again after a keyboard change");
    }
}

KeyboardHold& X11Hotkeys::keyboardHold() {
    return *hold_;
}

void X11Hotkeys::readEvents() {
    Display* d = display_->display();
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        handleEvent(event);
    }
}

void X11Hotkeys::handleEvent(XEvent& event) {
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        if (event.xmapping.request != MappingPointer)
            regrabAll();
        return;
    }
    if (event.type == KeyRelease) {
        // The release of a hot key is its own; any other belongs to the keys held.
        if (keysDown_.erase(event.xkey.keycode) == 0)
            hold_->keep(event);
        else if (keysDown_.empty())
            hold_->hotkeysUp();
        return;
    }
    if (event.type != KeyPress)
        return;
    if (!handlePress(event))
        hold_->keep(event);
}

void X11Hotkeys::deliverPress(HotkeyId id, unsigned hold) {
    if (hold == 0) {
        deliver(id);
        return;
    }
    // Handled after its keys went on to the window (the main thread stalled past the hold's
    // limit): the user has gone on typing there, and a panel now would take their next keys.
    if (hold_->keysWentOn(hold)) {
        Log::info(category, "A summon handled after its keys went on to the window: it is past");
        return;
    }
    hold_->pressHandling(hold);
    deliver(id);
    hold_->pressHandled(hold);
}

std::optional<unsigned long> X11Hotkeys::releaseRead(unsigned keycode) {
    Display* d = display_->display();
    XEventsQueued(d, QueuedAfterReading);
    struct Search {
        unsigned keycode;
        std::optional<unsigned long> time;
    } search{keycode, std::nullopt};
    // Looks through what was read without taking anything out.
    XEvent event;
    XCheckIfEvent(
        d, &event,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            auto* s = reinterpret_cast<Search*>(arg);
            if (!s->time && e->type == KeyRelease && e->xkey.keycode == s->keycode)
                s->time = e->xkey.time;
            return False;
        },
        reinterpret_cast<XPointer>(&search));
    return search.time;
}

bool X11Hotkeys::hotkeyStillDown() {
    if (keysDown_.empty())
        return false;
    // The server's word on what is down: a release read by no one (the keyboard not held) must
    // not keep the keyboard.
    char down[32] = {};
    display_->trapErrors([&] { XQueryKeymap(display_->display(), down); });
    std::erase_if(keysDown_,
                  [&](unsigned code) { return (down[code / 8] & (1 << (code % 8))) == 0; });
    return !keysDown_.empty();
}

bool X11Hotkeys::handlePress(const XEvent& event) {
    const unsigned relevant = ShiftMask | ControlMask | masks_.alt | masks_.super;
    const unsigned state = event.xkey.state & relevant;
    for (const auto& [registration, g] : grabs_) {
        if (g.keycode != event.xkey.keycode || g.modifiers != state)
            continue;
        // A repeat of a key that already fired is that press's own.
        if (!keysDown_.insert(g.keycode).second)
            return true;
        // The keyboard is taken before the key is let go, when the press's own grab ends.
        unsigned hold = 0;
        if (g.press == HotkeyPress::holdsKeysUntilHandled) {
            const X11KeyboardHold::Begun begun =
                hold_->beginAtPress(event.xkey.time, releaseRead(event.xkey.keycode));
            // Read too late (the program was stopped): the keys after it reached the window.
            if (begun.late) {
                Log::info(category, "A summon read after the keys typed after it went on to the "
                                    "window: it is past");
                return true;
            }
            hold = begun.hold;
        }
        QMetaObject::invokeMethod(
            display_.get(), [this, id = g.id, hold] { deliverPress(id, hold); },
            Qt::QueuedConnection);
        return true;
    }
    // Held down past the chord (its modifier let go first), a hot key still repeats its own.
    return keysDown_.count(event.xkey.keycode) > 0;
}

} // namespace tandle
