#include "X11TestMain.h"
#include "support/QtTestRegistry.h"
#include "tandle/platform/FrontmostApplicationX11.h"

#include "X11TestClient.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace tandle;

// Under a real EWMH window manager the active window is the one it says, and follows
// activation from one application to the next.
class FrontmostApplicationOpenboxTest : public QObject {
    Q_OBJECT
    QProcess openbox_;
    test::X11TestClient other_;

    // Asks the window manager to activate `w` and tells whether it is the frontmost window now.
    // A window the manager has not taken over yet ignores the request, so callers retry.
    bool activated(FrontmostApplicationX11& frontmost, xcb_window_t w) {
        QProcess::execute("xdotool", {"windowactivate", QString::number(w)});
        const auto app = frontmost.current();
        return app && app->window == w;
    }

private slots:
    void initTestCase() {
        openbox_.start("openbox", {"--sm-disable"});
        QVERIFY(openbox_.waitForStarted());
        // Openbox announces itself on the root window once it manages the screen.
        QTRY_VERIFY_WITH_TIMEOUT(other_.rootHasProperty("_NET_SUPPORTING_WM_CHECK"), 10000);
    }

    void cleanupTestCase() {
        openbox_.terminate();
        openbox_.waitForFinished();
    }

    void activeApplicationFollowsActivation() {
        const xcb_window_t editor = other_.createWindow();
        other_.setWmClass(editor, "editor", "Editor");
        const xcb_window_t viewer = other_.createWindow();
        other_.setWmClass(viewer, "viewer", "Viewer");
        other_.sync();
        FrontmostApplicationX11 frontmost(DesktopEntries({}, "C"));

        QTRY_VERIFY_WITH_TIMEOUT(activated(frontmost, editor), 10000);
        QCOMPARE(frontmost.current()->name, std::optional<QString>("Editor"));

        QTRY_VERIFY_WITH_TIMEOUT(activated(frontmost, viewer), 10000);
        QCOMPARE(frontmost.current()->bundleId, std::optional<QString>("Viewer"));
    }
};

static int runFrontmostApplicationOpenboxTest(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QCoreApplication, FrontmostApplicationOpenboxTest>(argc,
                                                                                         argv);
}

TANDLE_TEST_MAIN(FrontmostApplicationOpenboxTest, runFrontmostApplicationOpenboxTest);

#include "FrontmostApplicationOpenboxTest.moc"
