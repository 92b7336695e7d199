#pragma once

#include "support/XvfbServer.h"
#include "tandle/platform/X11Focus.h"

#include <QByteArray>
#include <QProcess>
#include <QTest>

#include <memory>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

namespace tandle::test {

// The desktop of an X11 test program: its private Xvfb, and, when the environment names
// TANDLE_TEST_WM=openbox, an EWMH window manager on it. Created before the QApplication.
class X11TestDesktop {
public:
    X11TestDesktop() : server_(std::make_unique<XvfbServer>()) {}
    ~X11TestDesktop() { stopWindowManager(); }

    bool running() const { return server_->running(); }
    static bool wantsWindowManager() { return qgetenv("TANDLE_TEST_WM") == "openbox"; }

    // Starts the window manager when asked for; true once it manages the screen.
    bool startWindowManager() {
        if (!wantsWindowManager())
            return true;
        manager_ = std::make_unique<QProcess>();
        manager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!manager_->waitForStarted())
            return false;
        X11Focus focus;
        if (!QTest::qWaitFor([&] { return focus.hasEwmhManager(); }, 10000))
            return false;
        return managesNewWindows();
    }
    // The window manager's process; 0 without one.
    qint64 windowManagerProcessId() const { return manager_ ? manager_->processId() : 0; }
    void stopWindowManager() {
        if (!manager_)
            return;
        manager_->terminate();
        manager_->waitForFinished();
        manager_.reset();
    }

private:
    // The manager announces itself before it handles map requests: a window asked for during
    // its start stays unmapped. Asks again until a probe window shows.
    static bool managesNewWindows() {
        Display* d = XOpenDisplay(nullptr);
        if (!d)
            return false;
        const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        const bool shown = QTest::qWaitFor(
            [&] {
                XMapWindow(d, probe);
                XWindowAttributes a{};
                XGetWindowAttributes(d, probe, &a);
                return a.map_state == IsViewable;
            },
            10000);
        XDestroyWindow(d, probe);
        XCloseDisplay(d);
        return shown;
    }

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<QProcess> manager_;
};

// main() of a test class that is handed the desktop: the server (and its window manager) come
// up before the application of type App connects to it.
template <typename App, typename TestObject> int runOnDesktop(int argc, char** argv) {
    X11TestDesktop desktop;
    App app(argc, argv);
    TestObject test(desktop);
    return QTest::qExec(&test, argc, argv);
}

} // namespace tandle::test
