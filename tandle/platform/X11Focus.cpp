/*
 * Reads and sets the focused X11 window over a connection opened on first need and shared by all
 * the methods. A query or an activation first asks whether a live EWMH window manager tracks the
 * active window: if so, the work goes through root window properties and client messages,
 * otherwise straight through the server's input focus. X errors are trapped around the requests on
 * windows, since another program's window can vanish between two calls. Change notices come
 * through the same connection's event handler.
 */
#include "tandle/platform/X11Focus.h"

#include "core/support/Log.h"
#include "tandle/platform/X11KeyDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace tandle {

namespace {

// Source indication "pager": window managers honour it without focus-stealing prevention, and
// the user did ask for this window to come back.
constexpr long sourcePager = 2;
// Bounds the walk up the window tree in isInside, one server round trip per level.
constexpr int deepestNesting = 64;

// Reads a list of 32-bit values of `type` from a window property; empty when absent or on error.
std::vector<unsigned long> readLongs(X11KeyDisplay& display, Window window, const char* name,
                                     Atom type) {
    // Xlib hands format 32 data back as an array of long, even where long has 64 bits, hence the
    // cast below. At most 1024 values are read; a longer list is cut there.
    Display* d = display.display();
    std::vector<unsigned long> values;
    const Atom property = XInternAtom(d, name, False);
    display.trapErrors([&] {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, window, property, 0, 1024, False, type, &actualType, &format,
                               &count, &after, &data) == Success &&
            data && actualType == type && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        // Freed outside the check above, because a property of another type can succeed and still
        // return a buffer.
        if (data)
            XFree(data);
    });
    return values;
}

} // namespace

X11Focus::X11Focus() = default;

// Defaulted here, where X11KeyDisplay is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
X11Focus::~X11Focus() = default;

// A failed attempt leaves display_ null, so the next call tries again. The private helpers use
// display_ unchecked and rely on their caller having come through here.
bool X11Focus::open() {
    if (!display_)
        display_ = X11KeyDisplay::open();
    return display_ != nullptr;
}

bool X11Focus::hasEwmhManager() {
    if (!open())
        return false;
    const Window root = display_->rootWindow();
    const auto check = readLongs(*display_, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty() || check[0] == 0)
        return false;
    // A manager that has quit leaves the property behind; its check window is then gone.
    const auto own = readLongs(*display_, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    // The check window must name itself: if the root says 0x200, the property on 0x200 must say
    // 0x200 too.
    if (own.empty() || own[0] != check[0])
        return false;
    const Atom active = XInternAtom(display_->display(), "_NET_ACTIVE_WINDOW", False);
    for (unsigned long atom : readLongs(*display_, root, "_NET_SUPPORTED", XA_ATOM)) {
        if (atom == active)
            return true;
    }
    return false;
}

std::optional<FocusTracker::WindowId> X11Focus::focusedWindow() {
    if (!open())
        return std::nullopt;
    // With a manager running, no active window means an empty result; the input focus is not tried
    // instead.
    if (hasEwmhManager())
        return activeWindowProperty();
    return inputFocus();
}

std::optional<FocusTracker::WindowId> X11Focus::activeWindowProperty() {
    const auto active =
        readLongs(*display_, display_->rootWindow(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active.empty() || active[0] == 0)
        return std::nullopt;
    return active[0];
}

std::optional<FocusTracker::WindowId> X11Focus::inputFocus() {
    Window focus = 0;
    int revert = 0;
    // On an error focus stays 0, which is None, and the result is empty.
    display_->trapErrors([&] { XGetInputFocus(display_->display(), &focus, &revert); });
    if (focus == None || focus == PointerRoot || focus == display_->rootWindow())
        return std::nullopt;
    return focus;
}

bool X11Focus::activate(WindowId window) {
    if (!open() || window == 0)
        return false;
    Display* d = display_->display();
    XWindowAttributes attributes{};
    const bool exists =
        display_->trapErrors([&] { XGetWindowAttributes(d, window, &attributes); }).empty();
    if (!exists) {
        Log::info("Focus", "The window to give the focus back to is gone");
        return false;
    }
    if (hasEwmhManager()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = sourcePager;
        event.xclient.data.l[1] = CurrentTime;
        // True means only that the request raised no error; the manager decides whether to act on
        // it.
        return display_
            ->trapErrors([&] {
                XSendEvent(d, display_->rootWindow(), False,
                           SubstructureRedirectMask | SubstructureNotifyMask, &event);
            })
            .empty();
    }
    // Only a viewable window can take the focus; asking for another one is a BadMatch.
    if (attributes.map_state != IsViewable)
        return false;
    return display_->trapErrors([&] { XSetInputFocus(d, window, RevertToParent, CurrentTime); })
        .empty();
}

void X11Focus::watchActiveWindow(std::function<void()> changed) {
    activeWindowChanged_ = std::move(changed);
    // A later call only swaps the callback, and an empty one silences it while the root stays
    // selected. If selecting fails, watchingRoot_ stays false and the next call tries again.
    if (watchingRoot_ || !activeWindowChanged_ || !open())
        return;
    Display* d = display_->display();
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    display_->onEvent = [this, active](XEvent& event) {
        if (event.type == PropertyNotify && event.xproperty.atom == active && activeWindowChanged_)
            activeWindowChanged_();
    };
    // Other clients select on the root window too; each gets its own copy of the events.
    watchingRoot_ =
        display_->trapErrors([&] { XSelectInput(d, display_->rootWindow(), PropertyChangeMask); })
            .empty();
}

bool X11Focus::isFocused(WindowId window) {
    if (!open() || window == 0)
        return false;
    // Uses the input focus even under a manager, as it may lie in a child: with focus on 0x12
    // inside 0x10, the walk up from 0x12 finds 0x10.
    const auto focus = inputFocus();
    return focus && isInside(*focus, window);
}

bool X11Focus::isInside(WindowId inner, WindowId outer) {
    Display* d = display_->display();
    Window current = inner;
    for (int depth = 0; depth < deepestNesting && current != 0; ++depth) {
        if (current == outer)
            return true;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        const bool ok = display_
                            ->trapErrors([&] {
                                if (!XQueryTree(d, current, &root, &parent, &children, &count))
                                    parent = 0;
                            })
                            .empty();
        if (children)
            XFree(children);
        // A window destroyed during the walk counts as not inside; the root has no parent to go on
        // to.
        if (!ok || current == root)
            return false;
        current = parent;
    }
    return false;
}

} // namespace tandle
