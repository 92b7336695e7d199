/*
 * Checks the resize edges of a frameless window at two levels. edgesAt() is a plain calculation
 * from a point and a size, tested with a table; the cursor tests attach a WindowBackgroundDrag to
 * a shown widget, send mouse moves to its native window and read that window's cursor. The window
 * must be exposed first, since hover() needs its handle.
 */
#include "tandle/platform/WindowBackgroundDrag.h"
#include "support/QtTestRegistry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace tandle;

// A frameless window's edges: which a press grabs, and the cursor the pointer shows over them.
class WindowBackgroundDragTest : public QObject {
    Q_OBJECT

    static void hover(QWidget& window, QPoint at) {
        // The event goes to the QWindow and not to the widget, the way a real pointer move
        // arrives. sendEvent() delivers it before returning, so the cursor can be read straight
        // after.
        QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window.windowHandle(), &move);
    }

private slots:
    void edgesAtAPoint_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("edges");
        QTest::newRow("inside") << QPoint(200, 150) << 0;
        QTest::newRow("left") << QPoint(0, 150) << int(Qt::LeftEdge);
        QTest::newRow("right") << QPoint(397, 150) << int(Qt::RightEdge);
        // On a width of 400, x = 393 is already inside while y = 5 still counts as the top edge;
        // an equal margin on all sides must therefore be 6 pixels.
        QTest::newRow("just inside the right margin") << QPoint(393, 150) << 0;
        QTest::newRow("top") << QPoint(200, 5) << int(Qt::TopEdge);
        // A corner reports both of its edges joined as flags, which is what selects a diagonal
        // cursor.
        QTest::newRow("bottom right") << QPoint(399, 299) << int(Qt::RightEdge | Qt::BottomEdge);
        QTest::newRow("top left") << QPoint(1, 1) << int(Qt::LeftEdge | Qt::TopEdge);
    }
    void edgesAtAPoint() {
        QFETCH(QPoint, at);
        QFETCH(int, edges);
        QCOMPARE(int(WindowBackgroundDrag::edgesAt(at, QSize(400, 300))), edges);
    }

    void theEdgesShowResizeCursorsAndTheInsideItsOwn() {
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setMinimumSize(200, 150);
        window.resize(400, 300);
        auto* button = new QPushButton(QStringLiteral("Copy"), &window);
        // The button covers x 150 to 249 and y 120 to 149, so the later hover at (200, 135) falls
        // on it.
        button->setGeometry(150, 120, 100, 30);
        button->setCursor(Qt::PointingHandCursor);
        new WindowBackgroundDrag(window, true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow* handle = window.windowHandle();

        hover(window, QPoint(398, 150));
        QCOMPARE(handle->cursor().shape(), Qt::SizeHorCursor);
        hover(window, QPoint(200, 298));
        QCOMPARE(handle->cursor().shape(), Qt::SizeVerCursor);
        hover(window, QPoint(1, 1));
        QCOMPARE(handle->cursor().shape(), Qt::SizeFDiagCursor);
        hover(window, QPoint(398, 1));
        QCOMPARE(handle->cursor().shape(), Qt::SizeBDiagCursor);
        // Off the edge, over the button: the button's own cursor again.
        hover(window, QPoint(200, 135));
        QCOMPARE(handle->cursor().shape(), Qt::PointingHandCursor);

        // New flags make a new native window: its edges work the same.
        window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        // Changing the flags hides the window, so it has to be shown and exposed again.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        hover(window, QPoint(398, 150));
        // The handle is fetched anew because the earlier pointer belongs to the window that was
        // replaced.
        QCOMPARE(window.windowHandle()->cursor().shape(), Qt::SizeHorCursor);
    }

    void aWindowOfFixedSizeShowsNoResizeCursor() {
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setFixedSize(300, 200);
        new WindowBackgroundDrag(window, true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // On a width of 300 this point lies in the right margin, where a resizable window would
        // show the horizontal resize cursor.
        hover(window, QPoint(298, 100));
        QCOMPARE(window.windowHandle()->cursor().shape(), Qt::ArrowCursor);
    }
};

TANDLE_QTEST_MAIN(WindowBackgroundDragTest);
#include "WindowBackgroundDragTest.moc"
