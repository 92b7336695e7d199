/*
 * Checks how StackHotkeyManager takes and releases its four stack shortcuts and how a press
 * becomes a callback. Each test builds its own Fixture, where a fake hotkey registry and a
 * hand-driven executor take the place of the real ones. A press goes through the fake to the
 * manager's handler, which leaves the callback waiting on the executor, and draining the executor
 * runs it. The callbacks write a word into calls, so a test activates, presses, drains and then
 * compares that list.
 */
#include "tandle/system/StackHotkeyManager.h"
#include "core/support/ManualExecutor.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;

namespace {
constexpr HotkeyChord superV{keycode::v, keycode::controlKey};
constexpr HotkeyChord shiftUp{keycode::upArrow, keycode::shiftKey};
constexpr HotkeyChord shiftDown{keycode::downArrow, keycode::shiftKey};
constexpr HotkeyChord shiftEsc{keycode::escape, keycode::shiftKey};
} // namespace

class StackHotkeyManagerTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // The registry and the executor come before manager because members are built in
        // declaration order and manager's initializer uses both. They are also destroyed after it.
        test::FakeGlobalHotkeys hotkeys;
        ManualExecutor executor;
        StackHotkeyManager manager{hotkeys, executor};
        QStringList calls;

        // The callbacks capture this, so a Fixture must stay where it was built; the tests keep it
        // as a local.
        Fixture() {
            manager.onTrigger = [this] { calls << "trigger"; };
            manager.onSelectPrevious = [this] { calls << "previous"; };
            manager.onSelectNext = [this] { calls << "next"; };
            manager.onCancel = [this] { calls << "cancel"; };
        }
    };

private slots:
    void eachKeyRunsItsCallbackOnTheMainQueue_data() {
        QTest::addColumn<uint>("keyCode");
        QTest::addColumn<uint>("modifiers");
        QTest::addColumn<QString>("call");
        QTest::newRow("Super+V") << superV.keyCode << superV.carbonModifiers << "trigger";
        QTest::newRow("Shift+Up") << shiftUp.keyCode << shiftUp.carbonModifiers << "previous";
        QTest::newRow("Shift+Down") << shiftDown.keyCode << shiftDown.carbonModifiers << "next";
        QTest::newRow("Shift+Esc") << shiftEsc.keyCode << shiftEsc.carbonModifiers << "cancel";
    }
    void eachKeyRunsItsCallbackOnTheMainQueue() {
        QFETCH(uint, keyCode);
        QFETCH(uint, modifiers);
        QFETCH(QString, call);
        Fixture f;
        f.manager.activate();
        QVERIFY(f.hotkeys.press(HotkeyChord{keyCode, modifiers}));
        // Still empty here: the press was accepted, but its callback must wait for the executor
        // and not run inside the key handler.
        QVERIFY(f.calls.isEmpty());
        f.executor.drain();
        QCOMPARE(f.calls, QStringList{call});
    }

    void keysExistOnlyWhileActive() {
        Fixture f;
        QVERIFY(!f.hotkeys.holds(superV));
        f.manager.activate();
        QVERIFY(f.manager.isActive.get());
        QCOMPARE(f.hotkeys.held.size(), std::size_t(4));
        f.manager.deactivate();
        QVERIFY(!f.manager.isActive.get());
        QVERIFY(f.hotkeys.held.empty());
        QVERIFY(!f.hotkeys.press(superV));
        f.manager.deactivate(); // again: nothing to do
        f.manager.unregisterAll();
        QVERIFY(f.hotkeys.held.empty());
    }

    void activatingTwiceRegistersOnceAndReactivationReinstallsNoHandler() {
        Fixture f;
        f.manager.activate();
        f.manager.activate();
        // registerCalls is a running total: the second activate() adds nothing to the first 4, and
        // a deactivate() followed by activate() brings it to 8.
        QCOMPARE(f.hotkeys.registerCalls, 4);
        f.manager.deactivate();
        f.manager.activate();
        QCOMPARE(f.hotkeys.registerCalls, 8);
        QCOMPARE(f.hotkeys.held.size(), std::size_t(4));
        QCOMPARE(f.hotkeys.handlerCount(), std::size_t(1));
    }

    void aRefusedKeyLeavesTheOthersWorking() {
        Fixture f;
        // The refusal has to be set before activate(), which is when the keys are registered. One
        // refused key out of four leaves 3, and the manager still counts as active.
        f.hotkeys.refuse(shiftUp);
        f.manager.activate();
        QVERIFY(f.manager.isActive.get());
        QCOMPARE(f.manager.registeredCount(), std::size_t(3));
        QVERIFY(!f.hotkeys.press(shiftUp));
        QVERIFY(f.hotkeys.press(shiftDown));
        f.executor.drain();
        QCOMPARE(f.calls, QStringList{"next"});
    }

    void othersPressesPassOnToOlderHandlers() {
        Fixture f;
        int older = 0;
        Connection summon = f.hotkeys.installHandler([&](HotkeyId) {
            ++older;
            return HotkeyEventResult::handled;
        });
        f.manager.activate(); // installed after the summon handler, so asked first
        // Another signature is passed on even though its identifier is small and plausible. The
        // manager's own signature is claimed even with an unknown identifier.
        QCOMPARE(f.manager.handleHotKeyEvent(HotkeyId{fourCharCode("TNDL"), 1}),
                 HotkeyEventResult::notHandled);
        QCOMPARE(f.manager.handleHotKeyEvent(HotkeyId{StackHotkeyManager::signature, 9}),
                 HotkeyEventResult::handled);
        QVERIFY(f.hotkeys.press(superV));
        QCOMPARE(older, 0);
        f.executor.drain();
        QCOMPARE(f.calls, QStringList{"trigger"}); // identifier 9 does nothing
    }

    void unsetCallbacksAreSkipped() {
        Fixture f;
        f.manager.onCancel = nullptr;
        // dispatch() runs the callback directly, so no drain is needed before the comparison.
        f.manager.dispatch(StackHotkeyManager::cancelId);
        f.manager.dispatch(StackHotkeyManager::selectNextId);
        QCOMPARE(f.calls, QStringList{"next"});
    }
};

TANDLE_QTEST_GUILESS_MAIN(StackHotkeyManagerTest);
#include "StackHotkeyManagerTest.moc"
