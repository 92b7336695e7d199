#include "support/QtTestRegistry.h"
#include "support/TempDir.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/preview/QuickLookPanel.h"
#include "tandle/toast/ToastPresenter.h"
#include "x11/platform/X11TestMain.h"

#include "core/support/ManualExecutor.h"

#include <QApplication>
#include <QTest>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>

using namespace tandle;
using namespace tandle::test;

namespace {

// Another client that claims to be the compositing manager, as one does, by owning the
// selection _NET_WM_CM_S0.
class FakeCompositor {
public:
    FakeCompositor() : display_(XOpenDisplay(nullptr)) {
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, XInternAtom(display_, "_NET_WM_CM_S0", False), window_,
                           CurrentTime);
        XFlush(display_);
    }
    ~FakeCompositor() { stop(); }
    bool owns() const {
        return display_ && XGetSelectionOwner(
                               display_, XInternAtom(display_, "_NET_WM_CM_S0", False)) == window_;
    }
    // The manager exits: its connection closes and the selection has no owner any more.
    void stop() {
        if (display_)
            XCloseDisplay(display_);
        display_ = nullptr;
    }

private:
    Display* display_;
    Window window_ = 0;
};

// The corners are cut off and the middle kept.
bool cutToRoundedCorners(const QWidget& window) {
    const QRegion mask = window.mask();
    const QRect r = window.rect();
    return !mask.isEmpty() && !mask.contains(r.topLeft()) && !mask.contains(r.topRight()) &&
           !mask.contains(r.bottomLeft()) && !mask.contains(r.bottomRight()) &&
           mask.contains(r.center());
}

} // namespace

// On a desktop without a compositing manager the panels, the preview and the toast take the
// shape of their rounded outline, so their corners do not show as black squares; when a manager
// starts, the shape goes and the manager blends the edge; when it leaves, the shape comes back.
class RoundedCornersX11Test : public QObject {
    Q_OBJECT
    TempDir home_;
    std::unique_ptr<UserDefaults> defaults_ =
        UserDefaults::openFile(QString::fromStdString((home_ / "settings.ini").string()));

private slots:
    void thePanelFollowsTheCompositor() {
        PopoverPanel panel(QSize(360, 240), 10, *defaults_);
        panel.makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY2(cutToRoundedCorners(panel), "no shape without a compositor");

        auto compositor = std::make_unique<FakeCompositor>();
        QVERIFY(compositor->owns());
        QTRY_VERIFY2(panel.mask().isEmpty(), "the shape stays under a compositor");

        // A panel made while the manager runs needs no shape either.
        PopoverPanel second(QSize(200, 120), 12, *defaults_);
        second.makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QVERIFY(second.mask().isEmpty());

        compositor->stop();
        QTRY_VERIFY2(cutToRoundedCorners(panel), "no shape once the compositor left");
        QVERIFY(cutToRoundedCorners(second));
    }

    // The preview draws a rounded card over its whole window: the window takes that shape,
    // follows it as the user resizes it, and is see-through where a compositor blends.
    void thePreviewIsCutToItsCardAndFollowsItsSize() {
        QuickLookPanel panel;
        panel.orderFront();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY2(cutToRoundedCorners(panel), "square corners without a compositor");
        QCOMPARE(panel.mask().boundingRect(), panel.rect());

        panel.resize(QuickLookPanel::initialSize + QSize(90, 60));
        QTRY_COMPARE(panel.mask().boundingRect(), panel.rect());
        QVERIFY(cutToRoundedCorners(panel));

        FakeCompositor compositor;
        QTRY_VERIFY(panel.mask().isEmpty());
        QVERIFY(panel.testAttribute(Qt::WA_TranslucentBackground));
    }

    void theToastIsShapedToItsCapsule() {
        ManualExecutor executor;
        ToastPresenter toast(executor);
        toast.show(QStringLiteral("Saved to Screenshot_1797000000.png"), 1.0);
        QWidget* panel = toast.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // Not yet faded in: a shaped window cannot blend, so the capsule shows whole at once
        // rather than as a black shape filling slowly.
        const QImage before = panel->grab().toImage();
        QVERIFY(qAlpha(before.pixel(before.rect().center())) > 200);
        executor.runMain();
        QVERIFY(cutToRoundedCorners(*panel));
        // Nothing outside the capsule is kept: the panel's margin above it is cut away.
        QVERIFY(!panel->mask().contains(QPoint(panel->width() / 2, 1)));

        FakeCompositor compositor;
        QTRY_VERIFY(panel->mask().isEmpty());
    }
};

static int runRoundedCornersX11Test(int argc, char** argv) {
    return runUnderXvfb<QApplication, RoundedCornersX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(RoundedCornersX11Test, runRoundedCornersX11Test);

#include "RoundedCornersX11Test.moc"
