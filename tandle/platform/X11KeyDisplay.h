#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

struct _XDisplay;
union _XEvent;
class QSocketNotifier;

namespace tandle {

// A private Xlib connection of the key services, its events read on the Qt event loop or by a
// thread of its owner's. X errors on it never end the process; requests that may be refused run
// inside trapErrors, on the thread that uses the connection.
class X11KeyDisplay : public QObject {
    Q_OBJECT
public:
    enum class Reading {
        onEventLoop, // the main thread reads it, as the server sends
        byOwner,     // its owner reads it (processEvents), on a thread of its own
    };

    // Null when no X display can be opened.
    static std::unique_ptr<X11KeyDisplay> open(Reading reading = Reading::onEventLoop);
    ~X11KeyDisplay() override;

    _XDisplay* display() const { return display_; }
    unsigned long rootWindow() const;

    // Runs the requests `fn` makes, waits for the server's answer and returns the X error codes
    // they caused, in order.
    std::vector<int> trapErrors(const std::function<void()>& fn);
    // Reads and hands on everything the server has sent.
    void processEvents();

    // Called for every event read from the connection.
    std::function<void(_XEvent&)> onEvent;

private:
    X11KeyDisplay(_XDisplay* display, Reading reading);
    void processLater();

    _XDisplay* display_;
    const Reading reading_;
    QSocketNotifier* notifier_ = nullptr;
    bool processing_ = false;
};

} // namespace tandle
