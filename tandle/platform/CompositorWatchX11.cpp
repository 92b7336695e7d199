/*
 * Follows the owner of the compositor's selection and reports when it gains or loses one. The
 * constructor subscribes to ownership changes and then takes a first reading; later events arrive
 * through the display's callback and lead to refresh, which signals real changes only. The shared
 * watch chooses between this X11 follower and a constant answer.
 */
#include "tandle/platform/CompositorWatch.h"

#include "tandle/platform/X11KeyDisplay.h"

#include <QGuiApplication>
#include <QPointer>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace tandle {

namespace {

// The manager announces itself by owning the selection _NET_WM_CM_S<screen>; XFixes tells us
// each time that selection changes hands.
class X11CompositorWatch final : public CompositorWatch {
public:
    explicit X11CompositorWatch(std::unique_ptr<X11KeyDisplay> display)
        : display_(std::move(display)) {
        Display* d = display_->display();
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(d));
        selection_ = XInternAtom(d, name.constData(), False);
        int error = 0;
        int major = 5;
        int minor = 0;
        if (XFixesQueryExtension(d, &fixesEvent_, &error) &&
            XFixesQueryVersion(d, &major, &minor)) {
            // The two extra masks cover a manager that ends without handing the selection on: its
            // window is destroyed or its connection closes.
            XFixesSelectSelectionInput(d, display_->rootWindow(), selection_,
                                       XFixesSetSelectionOwnerNotifyMask |
                                           XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
            display_->onEvent = [this](XEvent& event) {
                // Extension event numbers are assigned by the server, so the type is compared with
                // the base that the extension query returned.
                if (event.type == fixesEvent_ + XFixesSelectionNotify)
                    refresh();
            };
        }
        // Read after subscribing: a manager that starts in between is seen here or announced by an
        // event, while the opposite order could miss it.
        running_ = XGetSelectionOwner(d, selection_) != 0;
        XFlush(d);
    }
    // The callback captures this, so it is cleared before the members go.
    ~X11CompositorWatch() override { display_->onEvent = nullptr; }

    bool isRunning() const override { return running_; }

private:
    void refresh() {
        // Asks the server for the present owner instead of trusting the event, so a manager
        // replaced by another causes no signal if the selection is owned again by now.
        const bool running = XGetSelectionOwner(display_->display(), selection_) != 0;
        if (running == running_)
            return;
        // Stored before the signal, so a slot that calls isRunning() gets the new state.
        running_ = running;
        emit runningChanged(running);
    }

    std::unique_ptr<X11KeyDisplay> display_;
    unsigned long selection_ = 0;
    int fixesEvent_ = 0;
    bool running_ = false;
};

// Where no compositor can be asked for, the platform draws translucency itself.
class AlwaysComposited final : public CompositorWatch {
public:
    bool isRunning() const override { return true; }
};

} // namespace

std::unique_ptr<CompositorWatch> makeX11CompositorWatch() {
    auto display = X11KeyDisplay::open();
    if (!display)
        return nullptr;
    return std::make_unique<X11CompositorWatch>(std::move(display));
}

CompositorWatch& CompositorWatch::shared() {
    // Owned by the application, so its X connection closes with the application's.
    static QPointer<CompositorWatch> watch;
    // The QPointer turns null when the application deletes its child, so a call under a later
    // application makes a new watch.
    if (!watch) {
        std::unique_ptr<CompositorWatch> made;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            made = makeX11CompositorWatch();
        // Reached on other platforms, and on xcb when no display could be opened.
        if (!made)
            made = std::make_unique<AlwaysComposited>();
        made->setParent(QCoreApplication::instance());
        watch = made.release();
    }
    return *watch;
}

} // namespace tandle
