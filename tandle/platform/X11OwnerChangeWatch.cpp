#include "tandle/platform/X11OwnerChangeWatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace tandle {

namespace {

// A server that goes away ends this watch, not the process: Xlib would otherwise exit.
void keepRunning(Display*, void*) {}

} // namespace

X11OwnerChangeWatch::X11OwnerChangeWatch(const char* display) {
    Display* d = XOpenDisplay(display);
    if (!d)
        return;
    XSetIOErrorExitHandler(d, keepRunning, nullptr);
    int errorBase = 0;
    int major = 5;
    int minor = 0;
    if (!XFixesQueryExtension(d, &fixesEventBase_, &errorBase) ||
        !XFixesQueryVersion(d, &major, &minor)) {
        XCloseDisplay(d);
        return;
    }
    XFixesSelectSelectionInput(d, DefaultRootWindow(d), XInternAtom(d, "CLIPBOARD", False),
                               XFixesSetSelectionOwnerNotifyMask);
    // Once the server has answered, it reports every later change of owner to us.
    XSync(d, False);
    display_ = d;
}

X11OwnerChangeWatch::~X11OwnerChangeWatch() {
    if (display_)
        XCloseDisplay(display_);
}

int X11OwnerChangeWatch::descriptor() const {
    return display_ ? ConnectionNumber(display_) : -1;
}

void X11OwnerChangeWatch::restart() {
    drainNotices();
    changed_ = false;
}

bool X11OwnerChangeWatch::ownerChanged() {
    if (!changed_)
        drainNotices();
    return changed_;
}

void X11OwnerChangeWatch::drainNotices() {
    if (!display_)
        return;
    // The reply comes after every notice the server sent before it.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == fixesEventBase_ + XFixesSelectionNotify)
            changed_ = true;
    }
}

} // namespace tandle
