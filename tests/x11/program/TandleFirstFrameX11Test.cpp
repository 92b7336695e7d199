#include "support/ProgramFixture.h"
#include "support/QtTestRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>

#include <optional>
#include <vector>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace tandle::test;

namespace {

// A window's pixels, as the window system holds them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;

    static Picture of(Display* display, Window window) {
        Picture picture;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes))
            return picture;
        XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return picture;
        picture.width = image->width;
        picture.height = image->height;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                picture.pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
        XDestroyImage(image);
        return picture;
    }

    // The share of pixels the two pictures have alike; none alike when their sizes differ.
    double likeness(const Picture& other) const {
        if (pixels.empty() || width != other.width || height != other.height)
            return 0;
        std::size_t same = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            same += pixels[i] == other.pixels[i] ? 1 : 0;
        return double(same) / double(pixels.size());
    }
};

// A connection of the test's own that hears every window mapped on the screen and presses keys.
class ScreenWatch {
public:
    ScreenWatch() : display_(XOpenDisplay(nullptr)) {
        if (display_)
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    ~ScreenWatch() {
        if (display_)
            XCloseDisplay(display_);
    }
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    Display* display() const { return display_; }

    // Ctrl+B, the summon shortcut, pressed at once: the test goes on listening while it acts.
    void pressSummon() {
        const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
        const KeyCode b = XKeysymToKeycode(display_, XK_b);
        XTestFakeKeyEvent(display_, control, True, CurrentTime);
        XTestFakeKeyEvent(display_, b, True, CurrentTime);
        XTestFakeKeyEvent(display_, b, False, CurrentTime);
        XTestFakeKeyEvent(display_, control, False, CurrentTime);
        XFlush(display_);
    }

    void forgetEvents() {
        XSync(display_, False);
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // The first window of process `pid` that comes on screen within `patience` ms, grabbed as
    // soon as the window system reports it mapped: under a window manager the mapped window is
    // the manager's frame, the program's window inside it.
    std::optional<Window> nextMappedWindowOf(qint64 pid, int patience) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < patience) {
            if (!XPending(display_)) {
                QTest::qWait(1);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type != MapNotify)
                continue;
            if (const auto window = windowOf(event.xmap.window, pid))
                return window;
        }
        return std::nullopt;
    }

    bool isShown(Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

private:
    std::optional<Window> windowOf(Window top, qint64 pid) {
        if (pidOf(top) == pid)
            return top;
        Window root, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, top, &root, &parent, &children, &count))
            return std::nullopt;
        std::optional<Window> found;
        for (unsigned i = 0; i < count && !found; ++i)
            found = windowOf(children[i], pid);
        if (children)
            XFree(children);
        return found;
    }

    qint64 pidOf(Window window) {
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        qint64 pid = -1;
        if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && format == 32)
            pid = qint64(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* display_;
};

// The picture a shown window settles on: the same in two grabs a little apart.
Picture settledPicture(Display* display, Window window, int patience) {
    Picture last = Picture::of(display, window);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < patience) {
        QTest::qWait(200);
        Picture now = Picture::of(display, window);
        if (now.likeness(last) > 0.999)
            return now;
        last = std::move(now);
    }
    return last;
}

} // namespace

// The whole program under a window manager: each presentation's window comes on screen showing
// the panel, at its first show, which builds it, and when shown again; never empty (black, where
// no compositing manager runs) until its first paint reaches the screen.
class TandleFirstFrameX11Test : public QObject {
    Q_OBJECT

public:
    explicit TandleFirstFrameX11Test(X11TestDesktop& desktop) : desktop_(desktop) {}

private slots:
    void initTestCase() {
        QVERIFY(desktop_.startWindowManager());
        QVERIFY(watch_.display());
        QVERIFY(showInFront(editor_, {60, 400}, ProgramFixture::patience));
        // Above where the panels show, so that no row is under the pointer: the popover and the
        // compact list open with their corner at it.
        QVERIFY(xdotool({"mousemove", "700", "20"}));
    }

    void theWindowIsMappedWithItsPicture_data() {
        QTest::addColumn<QString>("style");
        QTest::newRow("popover") << QStringLiteral("popover");
        QTest::newRow("compact") << QStringLiteral("compact");
        QTest::newRow("spotlight") << QStringLiteral("spotlight");
        QTest::newRow("side dock") << QStringLiteral("sidePanel");
    }

    void theWindowIsMappedWithItsPicture() {
        QFETCH(QString, style);
        RunningTandle tandle;
        tandle.settings = "displayStyle=" + style.toStdString() + "\n";
        QVERIFY2(tandle.start(), qPrintable(tandle.failure));
        // A few rows to draw, each copied in the test's own process.
        for (const QString& text : {QStringLiteral("first entry"), QStringLiteral("второй ✓"),
                                    QStringLiteral("third entry 🌱")}) {
            QApplication::clipboard()->setText(text);
            QTRY_COMPARE_WITH_TIMEOUT(itemsWithText(tandle.database, text), 1LL,
                                      ProgramFixture::patience);
        }
        // The program takes its shortcut during start-up with no outward sign: the first press
        // is repeated until a window shows.
        std::optional<Window> panel;
        for (int show = 0; show < 2; ++show) {
            std::optional<Picture> atMap;
            for (int press = 0; press < 3 && !atMap; ++press) {
                watch_.forgetEvents();
                watch_.pressSummon();
                panel = watch_.nextMappedWindowOf(tandle.processId(), ProgramFixture::patience / 3);
                if (panel)
                    atMap = Picture::of(watch_.display(), *panel);
            }
            QVERIFY2(atMap, "the panel did not show");
            const Picture settled =
                settledPicture(watch_.display(), *panel, ProgramFixture::patience);
            // The field's cursor and the row under the pointer may come after the map.
            const double likeness = atMap->likeness(settled);
            QVERIFY2(
                likeness > 0.95,
                qPrintable(
                    QStringLiteral("show %1: %2 of the pixels alike").arg(show + 1).arg(likeness)));
            watch_.pressSummon();
            QTRY_VERIFY_WITH_TIMEOUT(!watch_.isShown(*panel), ProgramFixture::patience);
        }
        QCOMPARE(tandle.state(), QProcess::Running);
    }

private:
    X11TestDesktop& desktop_;
    ScreenWatch watch_;
    QPlainTextEdit editor_;
};

static int runTandleFirstFrameX11Test(int argc, char** argv) {
    return runUnderWindowManager<TandleFirstFrameX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(TandleFirstFrameX11Test, runTandleFirstFrameX11Test);

#include "TandleFirstFrameX11Test.moc"
