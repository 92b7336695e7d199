// The core's signal headers go before any Qt header, whose `emit` macro breaks them.
#include "tandle/platform/X11Hotkeys.h"
#include "core/support/ManualExecutor.h"
#include "core/support/Published.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "support/XvfbServer.h"
#include "tandle/system/HotkeyCenter.h"
#include "tandle/system/StackHotkeyManager.h"

#include <QTest>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include "KeyTestClient.h"
#include <X11/Xutil.h>
#include <X11/keysym.h>

using namespace tandle;

namespace {
// cmdKey is the Ctrl key on X11: the tests type this chord as "ctrl+b" and probe it with
// ControlMask.
constexpr HotkeyChord ctrlB{keycode::b, keycode::cmdKey};
constexpr HotkeyChord f5{96, 0};
// The same id a HotkeyCenter uses, so tests can register the summon key directly, without a
// center.
constexpr HotkeyId summonId{HotkeyCenter::signature, HotkeyCenter::identifier};
constexpr HotkeyId sentinelId{fourCharCode("TEST"), 99};
} // namespace

// Each test runs on its own X server with its own X11Hotkeys. Ids that no other handler keeps end
// up in fired_, so a test reads there what fired, while tests with a HotkeyCenter or
// StackHotkeyManager look at the executor's main queue instead.
class X11HotkeysTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::XvfbServer> server_;
    // Declared after server_, so it is destroyed before it even when cleanup() did not run.
    std::unique_ptr<X11Hotkeys> hotkeys_;
    std::vector<HotkeyId> fired_;
    Connection recorder_;

    int firedCount(HotkeyId id) const { return int(std::count(fired_.begin(), fired_.end(), id)); }
    // F5 goes last: once it fired, every key typed before it has been seen.
    void registerSentinel() { QVERIFY(hotkeys_->registerHotkey(f5, sentinelId)); }
    // `times` counts from the start of the test, not from the last wait. A failure in here returns
    // only from this helper, so callers that go on to compare counts ask
    // QTest::currentTestFailed() first.
    void waitForSentinel(int times = 1) { QTRY_COMPARE(firedCount(sentinelId), times); }

private slots:
    void init() {
        server_ = std::make_unique<test::XvfbServer>();
        QVERIFY(server_->running());
        hotkeys_ = X11Hotkeys::open();
        QVERIFY(hotkeys_);
        fired_.clear();
        // Asked last: records whatever the test's handlers pass on.
        recorder_ = hotkeys_->installHandler([this](HotkeyId id) {
            fired_.push_back(id);
            return HotkeyEventResult::handled;
        });
    }
    // Undoes init() backwards: the handler goes before the hot keys that call it, and the hot keys
    // before the server they are connected to.
    void cleanup() {
        recorder_.disconnect();
        hotkeys_.reset();
        server_.reset();
    }

    void summonFiresOncePerPressWhateverTheLockKeys_data() {
        QTest::addColumn<QStringList>("locks");
        QTest::newRow("no lock") << QStringList{};
        QTest::newRow("Num Lock on") << QStringList{"Num_Lock"};
        QTest::newRow("Caps Lock on") << QStringList{"Caps_Lock"};
        QTest::newRow("both on") << QStringList{"Num_Lock", "Caps_Lock"};
    }
    void summonFiresOncePerPressWhateverTheLockKeys() {
        QFETCH(QStringList, locks);
        QVERIFY(hotkeys_->registerHotkey(ctrlB, summonId));
        registerSentinel();
        // The locks go on after the chord was registered, so the grab has to cover the lock states
        // already; nothing registers it again.
        if (!locks.isEmpty())
            QVERIFY(test::KeyTestClient::type(locks));
        // The bare B between the two chords must not count: two presses of Ctrl+B give 2. F5 is
        // typed with the locks still on, so the sentinel depends on the same lock handling.
        QVERIFY(test::KeyTestClient::type({"ctrl+b", "b", "ctrl+b", "F5"}));
        waitForSentinel();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(firedCount(summonId), 2);
    }

    void aChordAnotherClientHoldsIsRefusedAndLeavesNothingGrabbed() {
        test::KeyTestClient other;
        const unsigned b = other.keycode(XK_b);
        // Held only with Num Lock on: the plain variant we could get must be let go again.
        QVERIFY(other.grab(b, ControlMask | Mod2Mask));
        // X grabs match the modifier state exactly, so Ctrl+B with Num Lock (Mod2Mask) is a
        // separate grab from plain Ctrl+B. One variant held elsewhere is enough to refuse the
        // whole chord.
        QVERIFY(!hotkeys_->registerHotkey(ctrlB, summonId));
        test::KeyTestClient third;
        QVERIFY(!third.heldElsewhere(b, ControlMask));

        other.ungrab(b, ControlMask | Mod2Mask);
        QVERIFY(hotkeys_->registerHotkey(ctrlB, summonId));
        // Probes the Caps Lock variant: registering one chord takes its lock variants too, not
        // just the plain one.
        QVERIFY(third.heldElsewhere(b, ControlMask | LockMask));
        QVERIFY(!hotkeys_->registerHotkey(ctrlB, sentinelId)); // ours already
    }

    void aRefusedShortcutChangeKeepsTheOldKeyWorking() {
        test::TempDir dir;
        auto defaults = test::openSettings(dir);
        ManualExecutor executor;
        HotkeyCenter center(*defaults, *hotkeys_, executor);
        int triggers = 0;
        center.onTrigger = [&] { ++triggers; };
        QVERIFY(center.registerHotkey());

        test::KeyTestClient other;
        QVERIFY(other.grab(other.keycode(XK_k), ControlMask | ShiftMask));
        // Key code 40 with these modifiers is Ctrl+Shift+K, the chord the other client has just
        // grabbed.
        QCOMPARE(center.update(40, keycode::cmdKey | keycode::shiftKey, u"⇧⌘K"_qs),
                 HotkeyUpdateResult::refused);
        QCOMPARE(center.displayText(), u"Ctrl+B"_qs);
        QVERIFY(!defaults->contains("hotkeyKeyCode"));

        QVERIFY(test::KeyTestClient::type({"ctrl+b"}));
        // A trigger is queued on the executor, not called straight from the key event, so
        // `triggers` stays 0 until runMain().
        QTRY_COMPARE(executor.pendingMain(), std::size_t(1));
        executor.runMain();
        QCOMPARE(triggers, 1);
    }

    void stackKeysComeFirstYetTheSummonStillWorks() {
        ManualExecutor executor;
        test::TempDir dir;
        auto defaults = test::openSettings(dir);
        // The center and the stack come after init() installed the recording handler, so they are
        // asked before it and fired_ stays empty as long as they keep their keys.
        HotkeyCenter center(*defaults, *hotkeys_, executor);
        StackHotkeyManager stack(*hotkeys_, executor);
        QStringList calls;
        center.onTrigger = [&] { calls << "summon"; };
        stack.onTrigger = [&] { calls << "advance"; };
        stack.onSelectPrevious = [&] { calls << "previous"; };
        stack.onSelectNext = [&] { calls << "next"; };
        stack.onCancel = [&] { calls << "cancel"; };
        QVERIFY(center.registerHotkey());
        stack.activate();
        // One grab each for advance, previous, next and cancel.
        QCOMPARE(stack.registeredCount(), std::size_t(4));

        QVERIFY(test::KeyTestClient::type(
            {"super+v", "ctrl+b", "shift+Up", "shift+Down", "shift+Escape"}));
        // Five chords, five queued calls. They run in the order typed, so the summon must land
        // second, between two stack keys.
        QTRY_COMPARE(executor.pendingMain(), std::size_t(5));
        executor.runMain();
        QCOMPARE(calls, (QStringList{"advance", "summon", "previous", "next", "cancel"}));
        QVERIFY(fired_.empty()); // both handlers kept what they took

        test::KeyTestClient other;
        const unsigned v = other.keycode(XK_v);
        QVERIFY(other.heldElsewhere(v, Mod4Mask));
        stack.deactivate();
        QVERIFY(!other.heldElsewhere(v, Mod4Mask));
        QVERIFY(!other.heldElsewhere(other.keycode(XK_Escape), ShiftMask));
        // With the stack off, Super+V queues nothing and only Ctrl+B is left pending. That makes 6
        // calls in all: the five from before and one more summon.
        QVERIFY(test::KeyTestClient::type({"super+v", "ctrl+b"}));
        QTRY_COMPARE(executor.pendingMain(), std::size_t(1));
        executor.runMain();
        QCOMPARE(calls.last(), "summon");
        QCOMPARE(calls.size(), 6);
    }

    void stackKeysNeverReachTheFocusedWindow() {
        ManualExecutor executor;
        StackHotkeyManager stack(*hotkeys_, executor);
        stack.activate();
        test::KeyTestClient app;
        const Window w = app.focusedWindow();
        // "a" belongs to no stack key and is typed last, so it must be the first ordinary key the
        // window sees; a leaked V, Up or Escape would come before it.
        QVERIFY(test::KeyTestClient::type({"super+v", "shift+Up", "shift+Escape", "a"}));
        std::optional<XKeyEvent> press;
        // The grabs cover the chords, not Super or Shift pressed on their own, so those presses do
        // reach the window and are skipped. The loop also ends when nextKeyPress() times out with
        // no value.
        do {
            press = app.nextKeyPress(w);
        } while (press && IsModifierKey(XLookupKeysym(&*press, 0)));
        QVERIFY(press);
        QCOMPARE(XLookupKeysym(&*press, 0), KeySym(XK_a));
        // The three stack chords were taken by the hot keys, not merely lost on their way to the
        // window.
        QTRY_COMPARE(executor.pendingMain(), std::size_t(3));
    }

    void grabsFollowTheKeyWhenTheKeyboardMappingChanges() {
        QVERIFY(hotkeys_->registerHotkey(ctrlB, summonId));
        registerSentinel();
        test::KeyTestClient other;
        const unsigned oldB = other.keycode(XK_b);
        const unsigned oldN = other.keycode(XK_n);
        // Swap the B and N keys.
        int perCode = 0;
        // Both symbol lists are read before either is written; reading N after the first change
        // would be too late if the keys shared a row. perCode is the number of symbols per key
        // code, which the write needs to match.
        KeySym* b = XGetKeyboardMapping(other.display(), KeyCode(oldB), 1, &perCode);
        KeySym* n = XGetKeyboardMapping(other.display(), KeyCode(oldN), 1, &perCode);
        XChangeKeyboardMapping(other.display(), int(oldB), perCode, n, 1);
        XChangeKeyboardMapping(other.display(), int(oldN), perCode, b, 1);
        XFree(b);
        XFree(n);
        // Waits until the server has processed both changes, so the keys typed next by another
        // process come after them.
        XSync(other.display(), False);
        // The change's notice reaches the hot keys before a key typed after it: once that key
        // fired, the grab has moved. A probe of the grab while it moves would take the key first.
        QVERIFY(test::KeyTestClient::type({"F5"}));
        waitForSentinel();

        // B now sits on N's old key code, so the grab must be found there and be gone from B's old
        // one.
        QVERIFY(other.heldElsewhere(oldN, ControlMask));
        QVERIFY(!other.heldElsewhere(oldB, ControlMask));
        // xdotool looks keys up by symbol, so "ctrl+b" now presses the old N key and "ctrl+n" the
        // old B key. Only the first may summon, hence a count of 1.
        QVERIFY(test::KeyTestClient::type({"ctrl+b", "ctrl+n", "F5"}));
        // The sentinel already fired once before the probes, so this second F5 brings its total to
        // 2.
        waitForSentinel(2);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(firedCount(summonId), 1);
    }

    // A mapping notice that leaves the chord's key alone (a keyboard switch sends one) keeps
    // the grab as it is.
    void anUnrelatedMappingChangeKeepsTheGrab() {
        QVERIFY(hotkeys_->registerHotkey(ctrlB, summonId));
        registerSentinel();
        test::KeyTestClient other;
        const unsigned q = other.keycode(XK_q);
        int perCode = 0;
        KeySym* same = XGetKeyboardMapping(other.display(), KeyCode(q), 1, &perCode);
        // Writing Q's own symbols back changes nothing on the keyboard, yet the server still sends
        // every client a mapping notice.
        XChangeKeyboardMapping(other.display(), int(q), perCode, same, 1);
        XFree(same);
        XSync(other.display(), False);

        QVERIFY(test::KeyTestClient::type({"ctrl+b", "F5"}));
        waitForSentinel();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(firedCount(summonId), 1);
        QVERIFY(other.heldElsewhere(other.keycode(XK_b), ControlMask));
    }
};

TANDLE_QTEST_GUILESS_MAIN(X11HotkeysTest);
#include "X11HotkeysTest.moc"
