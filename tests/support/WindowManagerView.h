#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

// Xlib last: its macros clash with Qt's names. A file that includes this header includes
// <X11/Xlib.h> itself too, so that it is compiled apart from the others.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// What an EWMH window manager says of a client window, read through a connection of the test's
// own, and the requests a user makes of it through the manager (the title bar's buttons).
namespace tandle::test {

// The frame the manager drew around a window and the actions it allows on it.
struct WindowFrame {
    std::vector<long> extents; // left, right, top, bottom
    QStringList actions;       // _NET_WM_ACTION_ names without the prefix: CLOSE, MINIMIZE, …
    std::vector<long> motif;   // flags, functions, decorations, input mode, status
};

class WindowManagerView {
public:
    WindowManagerView() : d_(XOpenDisplay(nullptr)) {}
    ~WindowManagerView() {
        if (d_)
            XCloseDisplay(d_);
    }
    WindowManagerView(const WindowManagerView&) = delete;
    WindowManagerView& operator=(const WindowManagerView&) = delete;

    WindowFrame frameOf(unsigned long window) {
        WindowFrame frame;
        frame.extents = numbers(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        for (const long atom : numbers(window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM))
            frame.actions << nameOf(atom).remove(QStringLiteral("_NET_WM_ACTION_"));
        frame.motif = numbers(window, "_MOTIF_WM_HINTS", atom("_MOTIF_WM_HINTS"));
        return frame;
    }

    // The _NET_WM_STATE names without the prefix: ABOVE, HIDDEN, …
    QStringList states(unsigned long window) {
        QStringList names;
        for (const long atom : numbers(window, "_NET_WM_STATE", XA_ATOM))
            names << nameOf(atom).remove(QStringLiteral("_NET_WM_STATE_"));
        return names;
    }

    // ICCCM's WM_STATE: 1 normal, 3 iconic (minimised); 0 when the window is withdrawn.
    long wmState(unsigned long window) {
        const std::vector<long> state = numbers(window, "WM_STATE", atom("WM_STATE"));
        return state.empty() ? 0 : state.front();
    }

    // Whether `upper` is stacked above `lower` among the managed windows.
    bool stackedAbove(unsigned long upper, unsigned long lower) {
        const std::vector<long> order =
            numbers(DefaultRootWindow(d_), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        const auto at = [&order](unsigned long w) {
            return std::find(order.begin(), order.end(), long(w)) - order.begin();
        };
        return at(upper) < long(order.size()) && at(lower) < at(upper);
    }

    // The title bar's close button: the manager asks the window to close.
    void requestClose(unsigned long window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("_NET_CLOSE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // from a pager or a user's direct action
        XSendEvent(d_, DefaultRootWindow(d_), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(d_);
    }

private:
    Atom atom(const char* name) { return XInternAtom(d_, name, False); }

    QString nameOf(long atom) {
        char* name = XGetAtomName(d_, Atom(atom));
        const QString text = QString::fromLatin1(name);
        XFree(name);
        return text;
    }

    std::vector<long> numbers(unsigned long window, const char* property, Atom type) {
        std::vector<long> values;
        if (!d_)
            return values;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d_, window, atom(property), 0, 1024, False, type, &actual, &format,
                               &count, &after, &data) == Success &&
            data) {
            const auto* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
            XFree(data);
        }
        return values;
    }

    Display* d_;
};

} // namespace tandle::test
