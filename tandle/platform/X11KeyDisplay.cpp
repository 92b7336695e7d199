#include "tandle/platform/X11KeyDisplay.h"

#include "core/support/Log.h"

#include <QSocketNotifier>
#include <X11/Xlib.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace tandle {

namespace {

std::set<Display*>& ownDisplays() {
    static std::set<Display*> displays;
    return displays;
}

std::mutex& ownDisplaysMutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<XErrorHandler> handlerBeforeOurs = nullptr;
// Errors are handled on the thread that reads them, which for a connection in a trap is the
// thread that set the trap.
thread_local Display* trappingDisplay = nullptr;
thread_local std::vector<int>* trappedErrors = nullptr;

// Errors on our connections are expected answers (a key another client holds); all others go to
// whoever handled them before.
int keyDisplayErrorHandler(Display* display, XErrorEvent* error) {
    if (display == trappingDisplay && trappedErrors) {
        trappedErrors->push_back(error->error_code);
        return 0;
    }
    bool own = false;
    {
        std::lock_guard lock(ownDisplaysMutex());
        own = ownDisplays().count(display) > 0;
    }
    if (own) {
        Log::debug("Keys", "X error " + std::to_string(int(error->error_code)) + " on request " +
                               std::to_string(int(error->request_code)));
        return 0;
    }
    const XErrorHandler before = handlerBeforeOurs.load();
    return before ? before(display, error) : 0;
}

// Ours stays installed: a handler put back by one thread while another traps would let the
// other's expected errors reach a handler that ends the process.
void installErrorHandler() {
    XErrorHandler previous = XSetErrorHandler(keyDisplayErrorHandler);
    if (previous != keyDisplayErrorHandler)
        handlerBeforeOurs.store(previous);
}

} // namespace

X11KeyDisplay::X11KeyDisplay(Display* display, Reading reading)
    : display_(display), reading_(reading) {
    {
        std::lock_guard lock(ownDisplaysMutex());
        ownDisplays().insert(display_);
    }
    installErrorHandler();
    if (reading_ == Reading::byOwner)
        return;
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { processEvents(); });
}

std::unique_ptr<X11KeyDisplay> X11KeyDisplay::open(Reading reading) {
    // Connections are used from threads of their own (the hot keys' reader). Current Xlib does
    // this at load; an older one needs it before any connection it opens.
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::unique_ptr<X11KeyDisplay>(new X11KeyDisplay(display, reading));
}

X11KeyDisplay::~X11KeyDisplay() {
    delete notifier_;
    {
        std::lock_guard lock(ownDisplaysMutex());
        ownDisplays().erase(display_);
    }
    XCloseDisplay(display_);
}

unsigned long X11KeyDisplay::rootWindow() const {
    return DefaultRootWindow(display_);
}

std::vector<int> X11KeyDisplay::trapErrors(const std::function<void()>& fn) {
    std::vector<int> errors;
    // Someone may have replaced our handler since; ours goes back in front of theirs.
    installErrorHandler();
    trappingDisplay = display_;
    trappedErrors = &errors;
    fn();
    XSync(display_, False);
    trappingDisplay = nullptr;
    trappedErrors = nullptr;
    // XSync may have read events into Xlib's queue, where the socket notifier cannot see them.
    if (reading_ == Reading::onEventLoop)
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
