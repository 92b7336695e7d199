/*
 * Checks X11Focus against a live X server, with plain Xlib windows standing in for another
 * program's. A test maps such windows over a connection of their own, waits until they are
 * viewable, moves the focus through X11Focus or directly through Xlib, and then asks X11Focus what
 * it sees. The wait has to come first, since the server refuses the focus to a window that is not
 * viewable. Two tests put the focus where a window manager might not leave it, and are skipped
 * when one is wanted.
 */
#include "tandle/platform/X11Focus.h"
#include "support/QtTestRegistry.h"

#include <QCoreApplication>
#include <QTest>

// Xlib last: its macros clash with Qt's names.
#include "X11TestDesktop.h"
#include <X11/Xlib.h>

using namespace tandle;

namespace {

// Another application's top-level window on the test server, with a child window inside it.
struct OtherApp {
    Display* display = XOpenDisplay(nullptr);
    Window window = 0;
    Window child = 0;

    // The windows are 200 wide: at x = 10 the first ends at 210, clear of a second asked for at
    // 300. The child is mapped first, but becomes viewable only with its parent.
    explicit OtherApp(int x) {
        const Window root = DefaultRootWindow(display);
        window = XCreateSimpleWindow(display, root, x, 10, 200, 100, 0, 0, 0);
        child = XCreateSimpleWindow(display, window, 10, 10, 50, 20, 0, 0, 0);
        XSelectInput(display, window, StructureNotifyMask);
        XMapWindow(display, child);
        XMapWindow(display, window);
        XFlush(display);
    }
    // Closing the connection makes the server destroy the windows still left on it.
    ~OtherApp() { XCloseDisplay(display); }
    bool waitUntilViewable() {
        return QTest::qWaitFor([&] {
            XWindowAttributes a{};
            XGetWindowAttributes(display, window, &a);
            return a.map_state == IsViewable;
        });
    }
    // XSync returns once the server has handled the request, so a question asked next over another
    // connection already meets the new focus.
    void focus(Window w) {
        XSetInputFocus(display, w, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    void destroy() {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
};

} // namespace

class X11FocusTest : public QObject {
    Q_OBJECT

public:
    explicit X11FocusTest(test::X11TestDesktop& desktop) : desktop_(desktop) {}

private:
    test::X11TestDesktop& desktop_;

private slots:
    void initTestCase() {
        QVERIFY(desktop_.running());
        QVERIFY(desktop_.startWindowManager());
    }

    void tellsWhichWindowHasTheFocusAndGivesItBack() {
        X11Focus focus;
        OtherApp first(10);
        OtherApp second(300);
        QVERIFY(first.waitUntilViewable());
        QVERIFY(second.waitUntilViewable());

        QVERIFY(focus.activate(first.window));
        QTRY_VERIFY(focus.isFocused(first.window));
        QTRY_COMPARE(focus.focusedWindow(), std::optional<FocusTracker::WindowId>(first.window));
        QVERIFY(!focus.isFocused(second.window));

        QVERIFY(focus.activate(second.window));
        QTRY_VERIFY(focus.isFocused(second.window));
        QVERIFY(!focus.isFocused(first.window));
    }

    void focusInsideAWindowCountsForThatWindow() {
        if (test::X11TestDesktop::wantsWindowManager())
            QSKIP("A window manager decides itself when a client may move the focus to its child");
        X11Focus focus;
        OtherApp app(10);
        QVERIFY(app.waitUntilViewable());
        QVERIFY(focus.activate(app.window));
        QTRY_VERIFY(focus.isFocused(app.window));
        // The focus now sits on the child, yet both the child and the top-level window around it
        // must count as focused.
        app.focus(app.child);
        QTRY_VERIFY(focus.isFocused(app.child));
        QVERIFY(focus.isFocused(app.window));
    }

    void aWindowThatIsGoneCannotBeActivated() {
        X11Focus focus;
        OtherApp app(10);
        QVERIFY(app.waitUntilViewable());
        const Window gone = app.window;
        app.destroy();
        QVERIFY(!focus.activate(gone));
        QVERIFY(!focus.isFocused(gone));
        // 0 is Xlib's None, an id no window has.
        QVERIFY(!focus.activate(0));
    }

    void theDesktopIsNoFocusedWindow() {
        if (test::X11TestDesktop::wantsWindowManager())
            QSKIP("A window manager keeps the focus on a window of its own choice");
        X11Focus focus;
        OtherApp app(10);
        QVERIFY(app.waitUntilViewable());
        // PointerRoot is a special focus value, not a window id: the keyboard then follows the
        // pointer. The root window, tried next, is a real window but must also give no answer.
        app.focus(PointerRoot);
        QCOMPARE(focus.focusedWindow(), std::nullopt);
        app.focus(DefaultRootWindow(app.display));
        QCOMPARE(focus.focusedWindow(), std::nullopt);
    }
};

// The extra parentheses keep the comma between the template arguments from splitting the macro's
// argument.
TANDLE_TEST_MAIN(X11FocusTest, (test::runOnDesktop<QCoreApplication, X11FocusTest>));

#include "X11FocusTest.moc"
