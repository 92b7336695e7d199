/*
 * Runs the title bar helpers, the drag handle and the window accessor on real widgets, and judges
 * them by window flags, visibility, position and the windows a callback receives. The title bar
 * tests start from a window that has buttons and check what survives their removal. The drag tests
 * feed mouse events straight to the handle, while the accessor tests let the event loop turn,
 * because the accessor reports its window later than its creation.
 */
#include "tandle/shell/WindowHelpers.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/WindowDragHandle.h"
#include "tandle/shell/WindowAccessor.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace tandle;

class WindowHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void titleBarKeepsItsTitleWithoutButtons_data() {
        QTest::addColumn<int>("flags");
        QTest::newRow("a plain window") << int(Qt::Window);
        QTest::newRow("a tool panel") << int(Qt::Tool);
        QTest::newRow("only a close button") << int(
            Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        QTest::newRow("all three buttons") << int(
            Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
            Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    }
    void titleBarKeepsItsTitleWithoutButtons() {
        QFETCH(int, flags);
        QWidget window(nullptr, Qt::WindowFlags(flags));
        window.setWindowTitle(QStringLiteral("Preview"));
        QVERIFY(hasTitleBarButtons(window));
        hideTitleBarButtons(window);
        QVERIFY(!hasTitleBarButtons(window));
        const Qt::WindowFlags after = window.windowFlags();
        QVERIFY(after & Qt::WindowTitleHint);
        // The type bits must come through unchanged: a Qt::Tool panel that turned into a
        // Qt::Window would behave differently on the desktop.
        QCOMPARE(after & Qt::WindowType_Mask, Qt::WindowFlags(flags) & Qt::WindowType_Mask);
        QCOMPARE(window.windowTitle(), "Preview");
    }

    void hidingTheButtonsOfAShownWindowKeepsItShown() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Qt hides a shown widget when its window flags are set, so the helper has to show the
        // window again after changing them.
        hideTitleBarButtons(window);
        QVERIFY(window.isVisible());
        QVERIFY(!hasTitleBarButtons(window));
    }

    void orderingFrontHidesTheButtonsAroundTheOperation() {
        QWidget window;
        bool hiddenDuring = false;
        orderFrontHidingTitleBarButtons(window, [&] {
            hiddenDuring = !hasTitleBarButtons(window);
            // The operation may bring them back (a flag change); they go again after it.
            window.setWindowFlags(window.windowFlags() | Qt::WindowCloseButtonHint);
            // The flag change above has just hidden the window, so the operation shows it itself,
            // as a real ordering to the front would.
            window.show();
        });
        QVERIFY(hiddenDuring);
        QVERIFY(!hasTitleBarButtons(window));
        QVERIFY(window.isVisible());
    }

    void dragHandleMovesItsWindowWithThePointer() {
        QWidget window;
        window.setGeometry(100, 100, 300, 200);
        auto* handle = new WindowDragHandle(&window);
        handle->setGeometry(0, 0, 300, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(handle->cursor().shape(), Qt::OpenHandCursor);

        // The handle moves the window itself, by as much as the pointer moved.
        const QPoint start = window.pos();
        // The local point stays at (10, 10), as it does when the handle travels along with the
        // pointer; only the global position tells how far the drag went. sendEvent delivers at
        // once, so the checks can follow directly.
        const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(10, 10), global, Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, QPointF(500, 500), Qt::LeftButton);
        QVERIFY(handle->isDragging());
        send(QEvent::MouseMove, QPointF(530, 520), Qt::LeftButton);
        QCOMPARE(window.pos(), start + QPoint(30, 20));
        // The release carries a last position of its own. The offset counts from the press at
        // (500, 500), not from the move before: (520, 480) gives (20, -20), so the earlier (30,
        // 20) must not add up.
        send(QEvent::MouseButtonRelease, QPointF(520, 480), Qt::NoButton);
        QVERIFY(!handle->isDragging());
        QCOMPARE(window.pos(), start + QPoint(20, -20));
    }

    void dragHandleInNoWindowDoesNothing() {
        WindowDragHandle handle;
        handle.resize(100, 20);
        handle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&handle));
        const QPoint before = handle.pos();
        // Without a parent the handle is itself the top-level widget, and the press must not start
        // a drag that moves it.
        QTest::mousePress(&handle, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!handle.isDragging());
        QTest::mouseRelease(&handle, Qt::LeftButton, {}, QPoint(50, 5));
        QCOMPARE(handle.pos(), before);
    }

    void windowAccessorHandsOverItsWindowOnTheNextTurn() {
        QWidget window;
        std::vector<QWidget*> handed;
        auto* accessor = new WindowAccessor([&](QWidget* w) { handed.push_back(w); });
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(accessor);
        // Calls made while the accessor was being added are counted apart, so the wait below
        // succeeds only on a later one.
        const std::size_t atCreation = handed.size();
        QTRY_VERIFY(handed.size() > atCreation);
        QCOMPARE(handed.back(), &window);

        handed.clear();
        // No event loop runs between this call and the check: refresh has to call back directly,
        // and exactly once.
        accessor->refresh();
        QCOMPARE(handed, std::vector<QWidget*>{&window});
    }

    void windowAccessorWithoutAWindowNeverCalls() {
        int calls = 0;
        WindowAccessor accessor([&](QWidget*) { ++calls; });
        accessor.refresh();
        // Lets a call that was queued arrive before the count is checked; otherwise a late one
        // would go unnoticed.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }
};

TANDLE_QTEST_MAIN(WindowHelpersTest);
#include "WindowHelpersTest.moc"
