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
#include <vector>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include "KeyTestClient.h"
#include <X11/keysym.h>

using namespace tandle;
using namespace std::chrono_literals;

namespace {
constexpr HotkeyChord ctrlB{keycode::b, keycode::cmdKey};
constexpr HotkeyId summonId{fourCharCode("TEST"), 1};
constexpr auto limit = 2s;
} // namespace

// The summon press holds the keyboard from the thread that reads the hot keys, and the keys
// typed then wait for a panel. When the main thread does not come to them, whether it stalled
// before the press was handled or after it took the keys, they reach the window in front in the
// order typed once the hold's limit has passed, at every press of a stall.
class X11KeyboardHoldLimitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<X11Hotkeys> hotkeys_;
    Connection handler_;
    int summons_ = 0;

    // Presses the summon chord as a person does, the key down for a moment. With
    // `mainThreadRuns`, until the press has been handled; else only the hot keys' own thread
    // runs meanwhile: this one waits without handling events.
    bool summon(test::KeyTestClient& keyboard, bool mainThreadRuns = false) {
        Display* d = keyboard.display();
        const unsigned control = keyboard.keycode(XK_Control_L);
        const unsigned b = keyboard.keycode(XK_b);
        const int before = summons_;
        XTestFakeKeyEvent(d, control, True, CurrentTime);
        XTestFakeKeyEvent(d, b, True, CurrentTime);
        XSync(d, False);
        const bool handled =
            !mainThreadRuns || QTest::qWaitFor([&] { return summons_ > before; }, 10000);
        if (!mainThreadRuns)
            std::this_thread::sleep_for(100ms);
        XTestFakeKeyEvent(d, b, False, CurrentTime);
        XTestFakeKeyEvent(d, control, False, CurrentTime);
        XSync(d, False);
        return handled;
    }

    // The key presses `front` reads next, Control's left out, waiting without handling events.
    static std::vector<unsigned> pressesRead(test::KeyTestClient& keyboard, Window front,
                                             std::size_t count) {
        std::vector<unsigned> read;
        const unsigned control = keyboard.keycode(XK_Control_L);
        while (read.size() < count) {
            const auto press = keyboard.nextKeyPress(front, 3 * int(limit.count() * 1000));
            if (!press)
                break;
            if (press->keycode != control)
                read.push_back(press->keycode);
        }
        return read;
    }

private slots:
    void init() {
        hotkeys_ = X11Hotkeys::open(limit);
        QVERIFY(hotkeys_);
        summons_ = 0;
        // As the presenter does, the press's handler takes the keys held since it.
        handler_ = hotkeys_->installHandler([this](HotkeyId) {
            ++summons_;
            hotkeys_->keyboardHold().take();
            return HotkeyEventResult::handled;
        });
        QVERIFY(hotkeys_->registerHotkey(ctrlB, summonId, HotkeyPress::holdsKeysUntilHandled));
    }
    void cleanup() {
        handler_.disconnect();
        hotkeys_.reset();
    }

    void keysTypedWhileTheMainThreadStallsReachTheWindowInFront_data() {
        QTest::addColumn<bool>("takenBeforeTheStall");
        QTest::newRow("stalled before the press is handled") << false;
        QTest::newRow("stalled once the keys are taken") << true;
    }
    void keysTypedWhileTheMainThreadStallsReachTheWindowInFront() {
        QFETCH(bool, takenBeforeTheStall);
        test::KeyTestClient keyboard;
        const Window front = keyboard.focusedWindow();
        QVERIFY(summon(keyboard, takenBeforeTheStall));
        if (takenBeforeTheStall)
            QVERIFY(hotkeys_->keyboardHold().isHeld());

        // From here on nothing runs on the main thread but this test. Escape and ten letters,
        // as a user typing on into the window in front, then a second summon after the first
        // hold has gone, and two letters more.
        std::vector<unsigned> typed{keyboard.keycode(XK_Escape)};
        for (KeySym letter = XK_a; letter < XK_a + 10; ++letter)
            typed.push_back(keyboard.keycode(letter));
        for (unsigned key : typed)
            QVERIFY(keyboard.tap(key));
        QCOMPARE(pressesRead(keyboard, front, typed.size()), typed);
        QVERIFY(!hotkeys_->keyboardHold().isHeld());

        QVERIFY(summon(keyboard));
        const std::vector<unsigned> more{keyboard.keycode(XK_r), keyboard.keycode(XK_t)};
        for (unsigned key : more)
            QVERIFY(keyboard.tap(key));
        QCOMPARE(pressesRead(keyboard, front, more.size()), more);
        QVERIFY(!hotkeys_->keyboardHold().isHeld());

        // The main thread back, the late presses are handled; nothing is held for them.
        QTRY_COMPARE(summons_, 2);
        QVERIFY(!hotkeys_->keyboardHold().isHeld());
    }

    // A press its handler does not take the keys of lets them go on at once.
    void keysNotTakenGoOnAtOnce() {
        handler_.disconnect();
        handler_ = hotkeys_->installHandler([this](HotkeyId) {
            ++summons_;
            return HotkeyEventResult::handled;
        });
        test::KeyTestClient keyboard;
        const Window front = keyboard.focusedWindow();
        QVERIFY(summon(keyboard, true));
        QVERIFY(keyboard.tap(keyboard.keycode(XK_x)));
        QTRY_VERIFY_WITH_TIMEOUT(!hotkeys_->keyboardHold().isHeld(), int(limit.count() * 500));
        QCOMPARE(pressesRead(keyboard, front, 1), std::vector<unsigned>{keyboard.keycode(XK_x)});
    }
};

static int runX11KeyboardHoldLimitTest(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, X11KeyboardHoldLimitTest>(argc, argv);
}

TANDLE_TEST_MAIN(X11KeyboardHoldLimitTest, runX11KeyboardHoldLimitTest);

#include "X11KeyboardHoldLimitTest.moc"
