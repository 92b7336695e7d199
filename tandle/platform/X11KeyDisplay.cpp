#include "tandle/platform/X11KeyDisplay.h"

#include "core/support/Log.h"

#include <QSocketNotifier>
#include <X11/Xlib.h>

#include <set>
#include <string>

namespace tandle {

namespace {

std::set<Display*>& ownDisplays() {
    static std::set<Display*> displays;
    return displays;
}

XErrorHandler handlerBeforeOurs = nullptr;
Display* trappingDisplay = nullptr;
std::vector<int>* trappedErrors = nullptr;

// Errors on our connections are expected answers (a key another client holds); all others go to
// whoever handled them before.
int keyDisplayErrorHandler(Display* display, XErrorEvent* error) {
    if (display == trappingDisplay && trappedErrors) {
        trappedErrors->push_back(error->error_code);
        return 0;
    }
    if (ownDisplays().count(display)) {
        Log::debug("Keys", "X error " + std::to_string(int(error->error_code)) + " on request " +
                               std::to_string(int(error->request_code)));
        return 0;
    }
    return handlerBeforeOurs ? handlerBeforeOurs(display, error) : 0;
}

void installErrorHandler() {
    XErrorHandler previous = XSetErrorHandler(keyDisplayErrorHandler);
    if (previous != keyDisplayErrorHandler)
        handlerBeforeOurs = previous;
}

} // namespace

X11KeyDisplay::X11KeyDisplay(Display* display) : display_(display) {
    ownDisplays().insert(display_);
    installErrorHandler();
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { processEvents(); });
}

std::unique_ptr<X11KeyDisplay> X11KeyDisplay::open() {
    // A watchdog may use the hot keys' connection from its own thread. Current Xlib does this at
    // load; an older one needs it before any connection it opens.
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::unique_ptr<X11KeyDisplay>(new X11KeyDisplay(display));
}

X11KeyDisplay::~X11KeyDisplay() {
    delete notifier_;
    ownDisplays().erase(display_);
    XCloseDisplay(display_);
}

unsigned long X11KeyDisplay::rootWindow() const {
    return DefaultRootWindow(display_);
}

std::vector<int> X11KeyDisplay::trapErrors(const std::function<void()>& fn) {
    std::vector<int> errors;
    // Someone may have replaced our handler since; put it back for the duration.
    XErrorHandler previous = XSetErrorHandler(keyDisplayErrorHandler);
    trappingDisplay = display_;
    trappedErrors = &errors;
    fn();
    XSync(display_, False);
    trappingDisplay = nullptr;
    trappedErrors = nullptr;
    XSetErrorHandler(previous);
    // XSync may have read events into Xlib's queue, where the socket notifier cannot see them.
    processLater();
    return errors;
}

void X11KeyDisplay::processLater() {
    if (XEventsQueued(display_, QueuedAlready) > 0)
        QMetaObject::invokeMethod(this, &X11KeyDisplay::processEvents, Qt::QueuedConnection);
}

void X11KeyDisplay::processEvents() {
    if (processing_)
        return;
    processing_ = true;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (onEvent)
            onEvent(event);
    }
    processing_ = false;
}

} // namespace tandle
