#include "tandle/platform/WindowSystemX11.h"

#include "core/support/Log.h"
#include "tandle/platform/X11KeyDisplay.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace tandle {

namespace {

// _NET_WM_DESKTOP's value for "every desktop".
constexpr unsigned long allDesktops = 0xFFFFFFFF;

ScreenFrames framesOf(const QScreen& screen, WindowSystem& system) {
    return {system.toYUp(screen.geometry()), system.toYUp(screen.availableGeometry())};
}

// The presses the toolkit hands to our own windows, by their window-system time: a press with
// the time of a raw press was in one of our windows, wherever the pointer has gone since.
class OwnPresses final : public QObject {
public:
    OwnPresses() { qApp->installEventFilter(this); }

    bool saw(unsigned long time) const {
        return std::find(times_.begin(), times_.end(), time) != times_.end();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Seen on the application before any filter of a window can hold the press back.
        if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) {
            times_[next_] =
                static_cast<unsigned long>(static_cast<QMouseEvent*>(event)->timestamp());
            next_ = (next_ + 1) % times_.size();
        }
        return false;
    }

private:
    std::array<unsigned long, 8> times_{};
    std::size_t next_ = 0;
};

// Raw button events reach the root window whichever client the click lands in; a press whose
// pointer is over none of our own top-level windows is a click in another application. The
// pointer is only known as it is when the press is read, and the main thread may read it late
// (a stall, a busy processor), after the pointer has left the window clicked in: a press that
// the toolkit handed to one of our windows is ours all the same. The toolkit may hand it on a
// moment after the raw press is read, so a press away from our windows is judged a little later.
class X11MouseDownMonitor final : public MouseDownMonitor {
public:
    // How long a press away from our windows waits for the toolkit's copy of it.
    static constexpr int ownPressWait = 100; // ms

    X11MouseDownMonitor(std::unique_ptr<X11KeyDisplay> display, int opcode,
                        std::function<void()> handler)
        : display_(std::move(display)), opcode_(opcode), handler_(std::move(handler)) {
        display_->onEvent = [this](XEvent& event) { handle(event); };
        select(true);
    }
    ~X11MouseDownMonitor() override {
        select(false);
        display_->onEvent = nullptr;
    }

private:
    void select(bool on) {
        unsigned char mask[XIMaskLen(XI_LASTEVENT)];
        std::memset(mask, 0, sizeof mask);
        if (on)
            XISetMask(mask, XI_RawButtonPress);
        XIEventMask eventMask{XIAllMasterDevices, int(sizeof mask), mask};
        display_->trapErrors(
            [&] { XISelectEvents(display_->display(), display_->rootWindow(), &eventMask, 1); });
    }
    void handle(XEvent& event) {
        if (event.type != GenericEvent || event.xcookie.extension != opcode_)
            return;
        Display* d = display_->display();
        if (!XGetEventData(d, &event.xcookie))
            return;
        int button = 0;
        unsigned long time = 0;
        if (event.xcookie.evtype == XI_RawButtonPress) {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            button = raw->detail;
            time = raw->time;
        }
        XFreeEventData(d, &event.xcookie);
        // Buttons 4 to 7 are the scroll wheel's steps, not clicks.
        if (button == 0 || (button >= 4 && button <= 7))
            return;
        if (overOwnWindow(QCursor::pos()) || ownPresses_.saw(time))
            return;
        // Ended with the monitor: a press judged after it is nobody's concern. A turn of the
        // event loop runs its timers before the toolkit's window events: once the wait is over,
        // the events the toolkit has read meanwhile are handed on before the press is judged.
        QTimer::singleShot(ownPressWait, &ownPresses_, [this, time] {
            QTimer::singleShot(0, &ownPresses_, [this, time] {
                if (!ownPresses_.saw(time) && handler_)
                    handler_();
            });
        });
    }

    // Over one of our windows or its frame: a press on a dialog's title bar, to move it, is no
    // click in another application.
    static bool overOwnWindow(const QPoint& pointer) {
        if (QGuiApplication::topLevelAt(pointer))
            return true;
        for (const QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible() && window->frameGeometry().contains(pointer))
                return true;
        }
        return false;
    }

    std::unique_ptr<X11KeyDisplay> display_;
    int opcode_;
    std::function<void()> handler_;
    OwnPresses ownPresses_;
};

} // namespace

WindowSystemX11::WindowSystemX11() = default;

WindowSystemX11::~WindowSystemX11() = default;

double WindowSystemX11::flipHeight() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

Rect WindowSystemX11::toYUp(const QRect& r) {
    return Rect::make(r.x(), flipHeight() - (r.y() + r.height()), r.width(), r.height());
}

QRect WindowSystemX11::toWindowSystem(const Rect& r) {
    return QRect(qRound(r.minX()), qRound(flipHeight() - r.maxY()), qRound(r.width()),
                 qRound(r.height()));
}

std::vector<ScreenFrames> WindowSystemX11::screens() {
    std::vector<ScreenFrames> result;
    for (const QScreen* screen : QGuiApplication::screens())
        result.push_back(framesOf(*screen, *this));
    return result;
}

std::optional<ScreenFrames> WindowSystemX11::mainScreen() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return std::nullopt;
    return framesOf(*primary, *this);
}

Point WindowSystemX11::pointerLocation() {
    const QPoint p = QCursor::pos();
    return Point{double(p.x()), flipHeight() - p.y()};
}

bool WindowSystemX11::open() {
    if (!display_ && QGuiApplication::platformName() == QLatin1String("xcb"))
        display_ = X11KeyDisplay::open();
    return display_ != nullptr;
}

void WindowSystemX11::showOnAllDesktops(QWidget& window) {
    if (!open())
        return;
    Display* d = display_->display();
    const Window w = window.winId();
    const Atom desktop = XInternAtom(d, "_NET_WM_DESKTOP", False);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom sticky = XInternAtom(d, "_NET_WM_STATE_STICKY", False);
    display_->trapErrors([&] {
        if (!window.isVisible()) {
            // Read by the window manager when the window is mapped; Qt keeps states it did
            // not set itself.
            const unsigned long value = allDesktops;
            XChangeProperty(d, w, desktop, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
            XChangeProperty(d, w, state, XA_ATOM, 32, PropModeAppend,
                            reinterpret_cast<const unsigned char*>(&sticky), 1);
            return;
        }
        // A mapped window's desktop and states belong to the window manager: ask it.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.format = 32;
        event.xclient.message_type = desktop;
        event.xclient.data.l[0] = long(allDesktops);
        event.xclient.data.l[1] = 2;
        const long mask = SubstructureRedirectMask | SubstructureNotifyMask;
        XSendEvent(d, display_->rootWindow(), False, mask, &event);
        event.xclient.message_type = state;
        event.xclient.data.l[0] = 1; // _NET_WM_STATE_ADD
        event.xclient.data.l[1] = long(sticky);
        event.xclient.data.l[2] = 0;
        event.xclient.data.l[3] = 2;
        XSendEvent(d, display_->rootWindow(), False, mask, &event);
    });
}

std::unique_ptr<MouseDownMonitor>
WindowSystemX11::monitorMouseDownsElsewhere(std::function<void()> handler) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto display = X11KeyDisplay::open();
    if (!display)
        return nullptr;
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display->display(), "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display->display(), &major, &minor) != Success) {
        Log::notice("Panels", "No XInput2: clicks in other applications will not hide the panels");
        return nullptr;
    }
    return std::make_unique<X11MouseDownMonitor>(std::move(display), opcode, std::move(handler));
}

void WindowSystemX11::sendNow() {
    // The toolkit's own connection, which holds its requests until the main thread waits.
    // Other platforms may answer for the interface with no connection behind it.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
        xcb_flush(connection);
}

} // namespace tandle
