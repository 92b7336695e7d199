// The core's signal headers go before any Qt header, whose `emit` macro breaks them.
#include "support/QtTestRegistry.h"
#include "tandle/platform/KeyCode.h"
#include "tandle/platform/X11Hotkeys.h"
#include "x11/platform/X11TestMain.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <memory>
#include <thread>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include "KeyTestClient.h"
#include <X11/keysym.h>

using namespace tandle;
using namespace std::chrono_literals;

namespace {
constexpr HotkeyChord ctrlB{keycode::b, keycode::cmdKey};
constexpr HotkeyId summonId{fourCharCode("TEST"), 1};
constexpr auto patience = 1s;
} // namespace

// A summon's press freezes the keyboard and its handler holds it, on a connection the main
// thread reads. When the main thread then stops answering, the keys the user types reach the
// window in front all the same, while it is still stopped.
class X11KeyboardWatchdogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<X11Hotkeys> hotkeys_;
    Connection handler_;

private slots:
    void init() {
        hotkeys_ = X11Hotkeys::open(patience);
        QVERIFY(hotkeys_);
        handler_ = hotkeys_->installHandler([this](HotkeyId) {
            hotkeys_->keyboardHold().take();
            return HotkeyEventResult::handled;
        });
        QVERIFY(hotkeys_->registerHotkey(ctrlB, summonId, HotkeyPress::holdsKeysUntilHandled));
    }
    void cleanup() {
        handler_.disconnect();
        hotkeys_.reset();
    }

    void keysReachTheWindowInFrontWhileTheMainThreadIsStopped_data() {
        QTest::addColumn<bool>("heldBeforeTheStop");
        QTest::newRow("stopped before the press is read") << false;
        QTest::newRow("stopped while the keys are held") << true;
    }
    void keysReachTheWindowInFrontWhileTheMainThreadIsStopped() {
        QFETCH(bool, heldBeforeTheStop);
        test::KeyTestClient keyboard;
        const Window front = keyboard.focusedWindow();
        QVERIFY(keyboard.tap(keyboard.keycode(XK_b), {XK_Control_L}));
        if (heldBeforeTheStop)
            QTRY_VERIFY(hotkeys_->keyboardHold().isHeld());

        // From here on nothing runs on the main thread but this test.
        std::this_thread::sleep_for(patience * 2);
        QVERIFY(keyboard.tap(keyboard.keycode(XK_q)));
        // Control, pressed before the hot key, reached the window before anything was held.
        auto press = keyboard.nextKeyPress(front);
        while (press && press->keycode == keyboard.keycode(XK_Control_L))
            press = keyboard.nextKeyPress(front);
        QVERIFY(press);
        QCOMPARE(press->keycode, keyboard.keycode(XK_q));
    }
};

static int runX11KeyboardWatchdogTest(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, X11KeyboardWatchdogTest>(argc, argv);
}

TANDLE_TEST_MAIN(X11KeyboardWatchdogTest, runX11KeyboardWatchdogTest);

#include "X11KeyboardWatchdogTest.moc"
