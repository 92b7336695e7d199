// The core's signal headers go before any Qt header, whose `emit` macro breaks them.
#include "tandle/platform/X11KeyWatcher.h"
#include "core/support/ManualExecutor.h"
#include "core/support/Published.h"
#include "support/QtTestRegistry.h"
#include "support/XvfbServer.h"
#include "tandle/platform/AccessibilityTrustX11.h"
#include "tandle/platform/KeyCode.h"
#include "tandle/platform/X11KeySynthesizer.h"
#include "tandle/system/AccessibilityAccess.h"
#include "tandle/system/PasteQueueMonitor.h"

#include <QProcess>
#include <QTest>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include "KeyTestClient.h"
#include <X11/keysym.h>

#include <cstdlib>

using namespace tandle;

// Covers the watcher alone, then with a PasteQueueMonitor listening through it, and the trust
// check that goes with it. Keys come from other X clients on a server made anew for each test.
class X11KeyWatcherTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::XvfbServer> server_;

private slots:
    void init() {
        server_ = std::make_unique<test::XvfbServer>();
        QVERIFY(server_->running());
    }
    void cleanup() { server_.reset(); }

    void keysTypedInAnotherClientArriveWithTheirModifiers() {
        X11KeyWatcher watcher;
        std::vector<KeyDown> keys;
        watcher.onKeyDown = [&](const KeyDown& key) { keys.push_back(key); };
        QVERIFY(watcher.start());
        // Starting again while listening succeeds and must not double the events: the four chords
        // below still give exactly four keys.
        QVERIFY(watcher.start());
        QVERIFY(test::KeyTestClient::type({"ctrl+v", "ctrl+shift+v", "super+a", "Escape"}));
        // Ctrl, Shift and Super are pressed as keys of their own too, but only the four chords are
        // reported; the modifiers show up in each key's `modifiers`.
        QTRY_COMPARE(keys.size(), std::size_t(4));
        QCOMPARE(keys[0].keyCode, keycode::v);
        QCOMPARE(keys[0].modifiers, Qt::KeyboardModifiers(Qt::ControlModifier));
        QCOMPARE(keys[1].modifiers, Qt::ControlModifier | Qt::ShiftModifier);
        // Zero is a real key code, so it cannot serve as "no key".
        QCOMPARE(keys[2].keyCode, 0u); // A
        QCOMPARE(keys[2].modifiers, Qt::KeyboardModifiers(Qt::MetaModifier));
        QCOMPARE(keys[3].keyCode, keycode::escape);
        QCOMPARE(keys[3].modifiers, Qt::KeyboardModifiers());
    }

    void ctrlVInAnotherClientAdvancesTheStackButOurOwnPasteDoesNot() {
        X11KeyWatcher watcher;
        AccessibilityTrustX11 trust;
        ManualExecutor executor;
        AccessibilityAccess access(trust, executor);
        PasteQueueMonitor monitor(watcher, trust, executor, access);
        int advances = 0;
        monitor.stackIsActive = [] { return true; };
        monitor.advance = [&] { ++advances; };
        QVERIFY(monitor.start());
        QCOMPARE(monitor.state(), PasteQueueMonitor::State::listening);

        // Escape goes last: once it arrived, every key before it has been seen.
        bool sawEscape = false;
        // Must come after monitor.start(), since this wraps the handler that is installed by then.
        // The capture copies the old handler before the assignment replaces it, and forwarding
        // keeps the monitor fed.
        watcher.onKeyDown = [&, forward = watcher.onKeyDown](const KeyDown& key) {
            sawEscape = sawEscape || key.keyCode == keycode::escape;
            forward(key);
        };
        // The synthesizer gets the watcher so that its own paste can be told apart from a Ctrl+V
        // typed by the user.
        X11KeySynthesizer synthesizer(&watcher);
        QVERIFY(synthesizer.paste());
        QVERIFY(test::KeyTestClient::type({"ctrl+shift+v", "ctrl+v", "Escape"}));
        QTRY_VERIFY(sawEscape);
        // Three pastes came before Escape: our own, Ctrl+Shift+V and Ctrl+V. Only the last may
        // schedule an advance, so exactly one delayed call waits, and it runs once the executor's
        // clock has moved by advanceDelay.
        QCOMPARE(executor.pendingDelayed(), std::size_t(1));
        executor.advance(PasteQueueMonitor::advanceDelay);
        QCOMPARE(advances, 1);

        monitor.stop();
        // Stopping the monitor also stops the watcher it started.
        QVERIFY(!watcher.isListening());
    }

    // With a Cyrillic layout first the V key types "м" until the user switches: it still counts
    // as V, so Ctrl+V advances a paste stack whichever group is on.
    void theVKeyIsVUnderACyrillicFirstLayout() {
        // The layout is not put back: it belongs to this test's private server, which cleanup()
        // ends.
        QCOMPARE(QProcess::execute("setxkbmap", {"-layout", "ru,us"}), 0);
        test::KeyTestClient other;
        QVERIFY(other.lockGroup(0));
        X11KeyWatcher watcher;
        std::vector<KeyDown> keys;
        watcher.onKeyDown = [&](const KeyDown& key) { keys.push_back(key); };
        QVERIFY(watcher.start());
        const unsigned v = other.keycode(XK_v);
        QVERIFY(v != 0);
        // tap() presses the key by its code, whatever it types at the moment. Group 0 is Russian
        // here and group 1 English, so the same key is pressed once under each and must give the
        // same key code and modifiers both times.
        QVERIFY(other.tap(v, {XK_Control_L}));
        QVERIFY(other.lockGroup(1));
        QVERIFY(other.tap(v, {XK_Control_L}));
        QTRY_COMPARE(keys.size(), std::size_t(2));
        for (const KeyDown& key : keys) {
            QCOMPARE(key.keyCode, keycode::v);
            QCOMPARE(key.modifiers, Qt::KeyboardModifiers(Qt::ControlModifier));
        }
    }

    void trustedWhenTheServerOffersXTestAndXInput2() {
        AccessibilityTrustX11 trust;
        QVERIFY(trust.isTrusted());
        QVERIFY(trust.isTrusted()); // the kept answer
        // Kept so that the variable can be restored: the later check needs the server again.
        const QByteArray display = qgetenv("DISPLAY");
        unsetenv("DISPLAY");
        AccessibilityTrustX11 noDisplay;
        // The answers without a display are only stored here and checked after DISPLAY is back. A
        // failing QVERIFY returns at once and would otherwise leave the variable unset for the
        // rest of the program.
        const bool trustedWithoutDisplay = noDisplay.isTrusted();
        X11KeyWatcher watcher;
        const bool listensWithoutDisplay = watcher.start();
        setenv("DISPLAY", display.constData(), 1);
        QVERIFY(!trustedWithoutDisplay);
        QVERIFY(!listensWithoutDisplay);
        // A server that could not be reached is not remembered as untrusted.
        QVERIFY(noDisplay.isTrusted());
    }
};

TANDLE_QTEST_GUILESS_MAIN(X11KeyWatcherTest);
#include "X11KeyWatcherTest.moc"
