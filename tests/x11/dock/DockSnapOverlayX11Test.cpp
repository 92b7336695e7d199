#include "support/QtTestRegistry.h"
#include "tandle/dock/SidePanelView.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/AppDelegateRuntime.h"
#include "tandle/shell/DockSnapOverlayView.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"

#include <QApplication>
#include <QProcess>
#include <QRegion>
#include <QScreen>
#include <QTest>

// Xlib after Qt: its macros clash with Qt's names.
#include "support/RuntimeUnderWindowManager.h"

#include <X11/extensions/shape.h>

using namespace tandle;
using namespace tandle::test;

namespace {

constexpr int patience = 10000;

bool pointer(const QStringList& arguments) {
    return QProcess::execute("xdotool", arguments) == 0;
}

bool moveTo(QPoint at) {
    return pointer({"mousemove", QString::number(at.x()), QString::number(at.y())});
}

// The overlay's window among the program's own, once it shows.
QWidget* overlayWindow() {
    // The view has no meta-object of its own: it is told from other widgets by its type.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget* child : window->findChildren<QWidget*>())
            if (dynamic_cast<DockSnapOverlayView*>(child))
                return window;
    }
    return nullptr;
}

// What the X server shows of `window`: its bounding shape, in the window's own coordinates.
QRegion boundingShape(const QWidget& window) {
    QRegion shape;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return shape;
    int count = 0;
    int ordering = 0;
    XRectangle* rects =
        XShapeGetRectangles(display, Window(window.winId()), ShapeBounding, &count, &ordering);
    for (int i = 0; i < count; ++i)
        shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    XCloseDisplay(display);
    return shape;
}

qint64 area(const QRegion& region) {
    qint64 total = 0;
    for (const QRect& r : region)
        total += qint64(r.width()) * r.height();
    return total;
}

} // namespace

// The dock of the program's own runtime dragged by its grip with the real pointer, on a desktop
// without a compositing manager: the overlay over the screen keeps only its three targets, so
// the desktop stays in sight around them, and its shape follows the target that grows.
class DockSnapOverlayX11Test : public RuntimeUnderWindowManager {
    Q_OBJECT

    PanelPresenter& presenter() { return runtime_->panels().presenter(); }

public:
    using RuntimeUnderWindowManager::RuntimeUnderWindowManager;

private slots:
    void initTestCase() { QVERIFY(launchDock(QStringLiteral("right"))); }
    void cleanupTestCase() { presenter().hidePanels(false); }

    void theOverlayIsCutToItsTargets() {
        presenter().togglePanel(false);
        PopoverPanel* dock = presenter().sidePanel();
        QVERIFY(dock && QTest::qWaitForWindowExposed(dock, patience));
        const QRect screen = dock->screen()->geometry();
        // Settled at the right edge before the grip is taken.
        QTRY_COMPARE_WITH_TIMEOUT(dock->geometry().right(), screen.right() - 8, patience);
        auto* view = dock->findChild<SidePanelView*>();
        QVERIFY(view);
        const QPoint grip = view->grip().mapToGlobal(view->grip().rect().center());

        // The press is taken in before the pointer moves on: xdotool holds this thread, which
        // the program's runtime shares.
        QVERIFY(moveTo(grip));
        QVERIFY(pointer({"mousedown", "1"}));
        QWidget* overlay = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((overlay = overlayWindow()) != nullptr, patience);
        QCOMPARE(overlay->geometry(), screen);
        QVERIFY(moveTo(grip - QPoint(20, 0)));
        QVERIFY(moveTo(screen.center()));

        // Each target is in the shape; the middle of the screen, its corners and the space
        // between the targets are not, and the shape is a small part of the screen.
        const QRectF bounds(QPointF(0, 0), screen.size());
        QTRY_VERIFY_WITH_TIMEOUT(!boundingShape(*overlay).contains(screen.center()), patience);
        const QRegion shape = boundingShape(*overlay);
        for (DockEdge edge : allDockEdges)
            QVERIFY(shape.contains(
                DockSnapOverlayView::targetRect(edge, false, bounds).center().toPoint()));
        for (QPoint outside : {QPoint(2, 2), QPoint(screen.width() - 3, screen.height() - 3),
                               QPoint(screen.width() / 4, screen.height() * 3 / 4)})
            QVERIFY(!shape.contains(outside));
        QVERIFY2(area(shape) * 20 < qint64(screen.width()) * screen.height(),
                 qPrintable(QString::number(area(shape))));

        // Near the left edge its target grows: the shape takes in the larger capsule.
        const QRectF leftActive = DockSnapOverlayView::targetRect(DockEdge::left, true, bounds);
        const QPoint grown(int(leftActive.center().x()), int(leftActive.top()) + 4);
        QVERIFY(!shape.contains(grown));
        QVERIFY(moveTo(QPoint(60, screen.center().y())));
        QTRY_VERIFY_WITH_TIMEOUT(boundingShape(*overlay).contains(grown), patience);
        QVERIFY(!boundingShape(*overlay).contains(screen.center()));

        QVERIFY(pointer({"mouseup", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), patience);
        QCOMPARE(runtime_->defaults().string(QStringLiteral("sidePanelEdge")),
                 QStringLiteral("left"));
    }
};

static int runDockSnapOverlayX11Test(int argc, char** argv) {
    qputenv("TANDLE_TEST_WM", "openbox");
    return runOnDesktop<QApplication, DockSnapOverlayX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(DockSnapOverlayX11Test, runDockSnapOverlayX11Test);

#include "DockSnapOverlayX11Test.moc"
