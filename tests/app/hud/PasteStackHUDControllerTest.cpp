/*
 * Plays paste stacks through the controller and checks four effects together: what is written,
 * whether the panel shows, whether the stack keys and the paste listener run, and whether the end
 * sound plays. Most tests build their own HUDFixture, call start, then drive the controller
 * directly or through the fake keys and key watcher. Stack changes come back through the fixture's
 * change callback, which shows or hides the panel, so ending a stack also stops keys and listener.
 * The fixture's start records the first letter itself, so the controller's own writes begin with
 * the second entry unless a test clears the list.
 */
#include "HUDFixture.h"
#include "support/QtTestRegistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "tandle/platform/KeyCode.h"

using namespace tandle;
using tandle::test::HUDFixture;

using Letters = std::vector<std::string>;
Q_DECLARE_METATYPE(Letters)

class PasteStackHUDControllerTest : public QObject {
    Q_OBJECT
private slots:
    // A queue ends one step after its last item is written: landing on C still leaves C to be
    // pasted, so the panel stays until one more advance.
    void queueWritesEachNextItemThenHidesAndPops() {
        HUDFixture f;
        f.start("ABC", false);
        QVERIFY(f.controller->isVisible());
        QVERIFY(f.keysRunning());
        QVERIFY(f.listening());
        QCOMPARE(f.controller->position(), 1);
        QCOMPARE(f.controller->total(), 3);

        // The cursor goes 0, 1, 2, which writes B and C. The leading A in the list comes from the
        // fixture's start.
        f.controller->advance();
        f.controller->advance();
        QCOMPARE(f.written, Letters({"A", "B", "C"}));
        QCOMPARE(f.controller->position(), 3);
        QCOMPARE(f.controller->currentItem()->fileName, std::optional<std::string>("C"));
        // Position 3 of 3 is not yet the end, so no sound has played.
        QCOMPARE(f.pops, 0);

        f.controller->advance(); // the paste of C uses the queue up
        QCOMPARE(f.written, Letters({"A", "B", "C"}));
        QVERIFY(!f.controller->isVisible());
        QVERIFY(!f.controller->panel()->isVisible());
        QVERIFY(!f.keysRunning());
        QVERIFY(!f.listening());
        QCOMPARE(f.pops, 1);
        QVERIFY(!f.stack.isActive());

        f.controller->advance(); // nothing left: no second sound
        QCOMPARE(f.pops, 1);
    }

    // From A, three advances write B, C and then A again, which puts the cursor back at 0. A loop
    // does not run out by advancing past its last item, so the test ends it with cancel, which
    // empties the stack without the sound.
    void loopingStackWrapsAndCancelEndsItSilently() {
        HUDFixture f;
        f.start("ABC", true);
        f.controller->advance();
        f.controller->advance();
        f.controller->advance();
        QCOMPARE(f.written, Letters({"A", "B", "C", "A"}));
        QVERIFY(f.controller->isVisible());
        QVERIFY(f.controller->isLooping());
        QCOMPARE(f.controller->cursor(), 0);

        f.controller->cancel();
        QVERIFY(!f.controller->isVisible());
        QVERIFY(!f.keysRunning());
        QVERIFY(!f.listening());
        QCOMPARE(f.stack.total(), 0);
        QCOMPARE(f.pops, 0);
        // Still the four writes made before cancel, so ending a stack leaves the clipboard as it
        // was.
        QCOMPARE(f.written.size(), std::size_t(4));
    }

    // Each row gives the cursor before the files are deleted, as an index into the letters.
    // Dropping items shifts the indices, so the rows cover losses before, at and after the cursor,
    // where a plain step of one would land wrongly.
    void advanceDropsVanishedItemsAndLandsOnTheNextExistingOne_data() {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<bool>("looping");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("expectedWrite"); // empty: the stack ends with "Pop"
        QTest::addColumn<QString>("expectedStack");
        QTest::newRow("a later item") << "ABC" << false << 0 << "B"
                                      << "C"
                                      << "AC";
        // The current item's own content is gone: the next one is B, not C.
        QTest::newRow("the current item") << "ABC" << false << 0 << "A"
                                          << "B"
                                          << "BC";
        // Both A and the current B go, so C moves from index 2 to index 0 and must be the one
        // written, with D still after it.
        QTest::newRow("the current and an earlier item") << "ABCD" << false << 1 << "AB"
                                                         << "C"
                                                         << "CD";
        QTest::newRow("the current item, looping") << "ABC" << true << 1 << "B"
                                                   << "C"
                                                   << "AC";
        QTest::newRow("the last item while current") << "ABC" << false << 2 << "C"
                                                     << ""
                                                     << "";
        // C was current and last, so the loop continues at the start of what remains, which is A
        // in AB.
        QTest::newRow("the last item while current, looping") << "ABC" << true << 2 << "C"
                                                              << "A"
                                                              << "AB";
        // B still exists, but nothing follows it once C is gone. The queue therefore ends,
        // although two of its items could still be copied.
        QTest::newRow("the last item, cursor before it") << "ABC" << false << 1 << "C"
                                                         << ""
                                                         << "";
        QTest::newRow("every item") << "ABC" << false << 0 << "ABC"
                                    << ""
                                    << "";
        QTest::newRow("every item, looping") << "ABC" << true << 1 << "ABC"
                                             << ""
                                             << "";
    }
    void advanceDropsVanishedItemsAndLandsOnTheNextExistingOne() {
        QFETCH(QString, letters);
        QFETCH(bool, looping);
        QFETCH(int, cursor);
        QFETCH(QString, gone);
        QFETCH(QString, expectedWrite);
        QFETCH(QString, expectedStack);
        HUDFixture f;
        f.start(letters.toStdString(), looping);
        // Selecting writes the item it lands on, so the list is cleared afterwards to leave just
        // what the advance writes.
        f.controller->select(cursor);
        f.vanish(gone);
        f.written.clear();

        f.controller->advance();
        if (expectedWrite.isEmpty()) {
            QVERIFY(f.written.empty());
            QCOMPARE(f.pops, 1);
            QVERIFY(!f.controller->isVisible());
            QVERIFY(!f.listening());
            QVERIFY(!f.stack.isActive());
            return;
        }
        QCOMPARE(f.written, Letters({expectedWrite.toStdString()}));
        QCOMPARE(QString::fromStdString(f.stackLetters()), expectedStack);
        QCOMPARE(f.controller->currentItem()->fileName, std::optional(expectedWrite.toStdString()));
        // The controller's own item list has to shrink along with the stack, or the panel would go
        // on showing dropped rows.
        QCOMPARE(static_cast<int>(f.controller->items().size()), expectedStack.size());
        QVERIFY(f.controller->isVisible());
        QCOMPARE(f.pops, 0);
    }

    void selectingPastEitherEnd_data() {
        QTest::addColumn<bool>("looping");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expectedCursor");
        QTest::newRow("next on the last of a queue stays") << false << true << 2 << 2;
        QTest::newRow("next on the last of a loop wraps") << true << true << 2 << 0;
        QTest::newRow("previous on the first of a queue stays") << false << false << 0 << 0;
        QTest::newRow("previous on the first of a loop wraps") << true << false << 0 << 2;
        QTest::newRow("next in the middle") << false << true << 1 << 2;
        QTest::newRow("previous in the middle") << false << false << 1 << 0;
    }
    // Checks the cursor in both the controller and the stack, since the two must agree after a
    // move at either end.
    void selectingPastEitherEnd() {
        QFETCH(bool, looping);
        QFETCH(bool, forward);
        QFETCH(int, from);
        QFETCH(int, expectedCursor);
        HUDFixture f;
        f.start("ABC", looping);
        f.controller->select(from);
        f.written.clear();
        forward ? f.controller->selectNext() : f.controller->selectPrevious();
        // Picks the expected letter by index: a cursor of 2 gives "C".
        const std::string expected(1, "ABC"[expectedCursor]);
        QCOMPARE(f.written, Letters({expected})); // the landed item is written, also when it stays
        QCOMPARE(f.controller->cursor(), expectedCursor);
        QCOMPARE(f.stack.cursor(), expectedCursor);
        QCOMPARE(f.controller->position(), expectedCursor + 1);
    }

    void moveThatFindsNoItemWritesNothingAndKeepsTheState() {
        HUDFixture f;
        f.start("ABC", false);
        f.controller->select(1);
        f.written.clear();
        // With three items the valid indices are 0 to 2, so 3 and -1 lie just outside on either
        // side. Unlike selectNext and selectPrevious on a loop, select does not wrap them.
        f.controller->select(3);
        f.controller->select(-1);
        QVERIFY(f.written.empty());
        QCOMPARE(f.controller->cursor(), 1);
        QCOMPARE(f.controller->position(), 2);
    }

    // The panel is made by the first show that has something to display, so panel() is null until
    // then and callers must not use it earlier.
    void showDoesNothingForAnEmptyOrFinishedStack() {
        HUDFixture f;
        f.controller->show();
        QVERIFY(!f.controller->panel());
        QVERIFY(!f.keysRunning());
        QVERIFY(!f.listening());

        f.start("A", false);
        f.controller->advance(); // uses the queue up
        QVERIFY(!f.controller->isVisible());
        // The used-up stack is no longer active, so an explicit show must not bring back the panel
        // or take the global keys again.
        f.controller->show();
        QVERIFY(!f.controller->isVisible());
        QVERIFY(!f.keysRunning());
    }

    // The fixture counts calls to the service that stops the listener. A count of 1 means the
    // second hide returned without reaching it.
    void hideTwiceStopsTheKeysOnce() {
        HUDFixture f;
        f.start("AB", false);
        f.controller->hide();
        f.controller->hide();
        QCOMPARE(f.listenerStops, 1);
        QVERIFY(!f.keysRunning());
        QVERIFY(!f.controller->panel()->isVisible());
    }

    // Runs the whole path from key press to write. Work posted to the executor has to be run by
    // hand here, so every press is followed by runMain before its effect is checked.
    void stackKeysAndCtrlVDriveTheStack() {
        HUDFixture f;
        f.start("ABCD", false);
        QVERIFY(f.hotkeys.press({keycode::v, keycode::controlKey})); // Super+V
        f.executor.runMain();
        QCOMPARE(f.written, Letters({"A", "B"}));
        f.watcher.type(keycode::v, Qt::ControlModifier); // a paste in another application
        // The advance comes a set delay after the Ctrl+V, so the fake clock is moved on by that
        // delay before C is expected.
        f.executor.advance(PasteQueueMonitor::advanceDelay);
        QCOMPARE(f.written, Letters({"A", "B", "C"}));
        // Up moves from C back to B and down returns to C, and both moves write the item they land
        // on.
        QVERIFY(f.hotkeys.press({keycode::upArrow, keycode::shiftKey}));
        f.executor.runMain();
        QVERIFY(f.hotkeys.press({keycode::downArrow, keycode::shiftKey}));
        f.executor.runMain();
        QCOMPARE(f.written, Letters({"A", "B", "C", "B", "C"}));
        QVERIFY(f.hotkeys.press({keycode::escape, keycode::shiftKey}));
        f.executor.runMain();
        QVERIFY(!f.stack.isActive());
        QVERIFY(f.hotkeys.held.empty());
        QVERIFY(!f.watcher.listening);
        QCOMPARE(f.pops, 0);
    }

    // A trigger that arrives while an item is being written must be dropped. Otherwise the write
    // of B would start the write of C from inside itself, and one key press would use up several
    // items.
    void superVCannotStartAnAdvanceInsideAnother() {
        HUDFixture f;
        f.start("ABCD", false);
        f.duringWrite = [&] { f.keys.onTrigger(); };
        f.keys.onTrigger();
        f.duringWrite = nullptr;
        QCOMPARE(f.written, Letters({"A", "B"}));
        QVERIFY(!f.controller->isAdvancing());
        // The guard is released when the advance finishes, so the next trigger moves on by one to
        // C.
        f.keys.onTrigger();
        QCOMPARE(f.written, Letters({"A", "B", "C"}));
    }

    void keyCallbacksOutliveTheControllerHarmlessly() {
        HUDFixture f;
        f.start("AB", false);
        f.controller->cancel();
        f.controller.reset();
        // The fixture's change callback uses the controller, so it is removed once the controller
        // is gone. The key callbacks stay bound and have to cope with that themselves.
        f.stack.setOnChange({});
        f.keys.onTrigger();
        f.keys.onSelectNext();
        f.keys.onCancel();
        QCOMPARE(f.written, Letters({"A"}));
    }

    void panelIsANonActivatingToolWindowAtTheBottomCentre() {
        HUDFixture f;
        f.start("ABC", false);
        QWidget* panel = f.controller->panel();
        QVERIFY(panel && panel->isVisible());
        QVERIFY(panel->windowFlags().testFlag(Qt::Tool));
        QVERIFY(panel->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(panel->width(), 320);
        // The panel must not take the focus, because the paste has to reach the application the
        // user is working in.
        QVERIFY(QGuiApplication::focusWindow() != panel->windowHandle());

        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(panel->frameGeometry().center().x(), visible.center().x());
        // QRect::bottom() is one less than top plus height for both rectangles, so the difference
        // is the true gap of 60.
        QCOMPARE(visible.bottom() - panel->frameGeometry().bottom(), 60);
    }

    void defaultOriginIsWorkedOutUpwardsFromTheVisibleFrame() {
        // Here y grows upwards. The x is 100 + (1000 - 320) / 2 = 440 and the y is 40 + 60 = 100,
        // so the panel's height plays no part.
        const Point origin =
            PasteStackHUDController::defaultOrigin(Rect::make(100, 40, 1000, 700), Size{320, 200});
        QCOMPARE(origin.x, 440.0);
        QCOMPARE(origin.y, 100.0);
    }

    // The second stack uses the same controller, while the third uses a new one with a new panel.
    // The two controllers share the settings in the fixture, so those must carry the position
    // across.
    void draggedPositionIsKeptForTheNextStackAndRelaunch() {
        HUDFixture f;
        f.start("AB", false);
        QWidget* panel = f.controller->panel();
        const QPoint dragged = panel->pos() + QPoint(-120, -200);
        panel->move(dragged); // as a drag by the user moves it
        f.controller->cancel();

        f.start("CD", false);
        QCOMPARE(f.controller->panel()->pos(), dragged);
        f.controller->cancel();

        f.makeController(); // a new process reads the saved frame
        f.start("EF", false);
        QCOMPARE(f.controller->panel()->pos(), dragged);
    }

    void savedFrameOffEveryScreenIsIgnored() {
        HUDFixture f;
        // Set before start, because the panel is first made when the stack is shown. A frame this
        // far out touches no screen, and using it would leave the panel where nobody could reach
        // it.
        f.defaults->set(QStringLiteral("NSWindow Frame TandlePasteStackHUD"),
                        QRect(-50000, -50000, 320, 200));
        f.start("AB", false);
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(visible.contains(f.controller->panel()->frameGeometry()));
    }
};

TANDLE_QTEST_MAIN(PasteStackHUDControllerTest);
#include "PasteStackHUDControllerTest.moc"
