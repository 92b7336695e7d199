// The core's signal headers go before any Qt header, whose `emit` macro breaks them.
#include "support/QtTestRegistry.h"
#include "tandle/platform/KeyCode.h"
#include "tandle/platform/X11Hotkeys.h"
#include "x11/platform/X11TestMain.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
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
    // Every key press `front` reads until none comes for a while, Control's left out.
    static std::vector<unsigned> pressesUntilQuiet(test::KeyTestClient& keyboard, Window front) {
        std::vector<unsigned> read;
        const unsigned control = keyboard.keycode(XK_Control_L);
        while (const auto press = keyboard.nextKeyPress(front, 500)) {
            if (press->keycode != control)
                read.push_back(press->keycode);
        }
        return read;
    }
    // Holds `key` down through the server's test extension until `until` says so, waiting
    // without handling events; the server repeats it meanwhile.
    template <typename Until>
    static void holdDown(test::KeyTestClient& keyboard, unsigned key, Until until) {
        XTestFakeKeyEvent(keyboard.display(), key, True, CurrentTime);
        XSync(keyboard.display(), False);
        while (!until())
            std::this_thread::sleep_for(2ms);
        XTestFakeKeyEvent(keyboard.display(), key, False, CurrentTime);
        XSync(keyboard.display(), False);
    }
    // How many presses the server makes of a key held `held`, on time: the press and its repeats.
    static int pressesWhileHeld(test::KeyTestClient& keyboard, std::chrono::milliseconds held) {
        unsigned delay = 0;
        unsigned interval = 0;
        if (!XkbGetAutoRepeatRate(keyboard.display(), XkbUseCoreKbd, &delay, &interval) ||
            interval == 0 || held.count() < delay)
            return 1;
        return 1 + int((unsigned(held.count()) - delay) / interval);
    }
    bool held() { return hotkeys_->keyboardHold().isHeld(); }
    // Whether `read` is `typed` with one key moved elsewhere.
    static bool inOrderButOne(const std::vector<unsigned>& read,
                              const std::vector<unsigned>& typed) {
        for (std::size_t i = 0; i < read.size(); ++i) {
            std::vector<unsigned> r = read;
            r.erase(r.begin() + std::ptrdiff_t(i));
            for (std::size_t j = 0; j < typed.size(); ++j) {
                if (typed[j] != read[i])
                    continue;
                std::vector<unsigned> t = typed;
                t.erase(t.begin() + std::ptrdiff_t(j));
                if (r == t)
                    return true;
            }
        }
        return false;
    }
    // Where two runs of keys part, for a failure's message.
    static QByteArray difference(const std::vector<unsigned>& read,
                                 const std::vector<unsigned>& typed) {
        std::size_t at = 0;
        while (at < read.size() && at < typed.size() && read[at] == typed[at])
            ++at;
        QString text = QString("%1 read, %2 typed; from key %3 on, read:")
                           .arg(read.size())
                           .arg(typed.size())
                           .arg(at);
        for (std::size_t i = at; i < read.size() && i < at + 8; ++i)
            text += QString(" %1").arg(read[i]);
        text += ", typed:";
        for (std::size_t i = at; i < typed.size() && i < at + 8; ++i)
            text += QString(" %1").arg(typed[i]);
        return text.toUtf8();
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

        // The main thread back, the presses whose keys went on are past: nothing is handled
        // for them, nothing held.
        const int handledBefore = takenBeforeTheStall ? 1 : 0;
        QTest::qWait(int(limit.count() * 500));
        QCOMPARE(summons_, handledBefore);
        QVERIFY(!hotkeys_->keyboardHold().isHeld());
    }

    // Typed through the server's test extension, as remote desktops, on-screen keyboards and
    // automation type, a key still down when the keys go on, and its repeats, reach the window:
    // as many presses as the server made while it was held, then the later ones, and once let
    // go it is up, and types again.
    void aKeyHeldAcrossTheLimitComesBackWithItsRepeats() {
        test::KeyTestClient keyboard;
        const Window front = keyboard.focusedWindow();
        Display* d = keyboard.display();
        unsigned delay = 0;
        unsigned interval = 0;
        QVERIFY(XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval));
        XKeyboardState state{};
        XGetKeyboardControl(d, &state);
        QVERIFY2(state.global_auto_repeat == AutoRepeatModeOn, "auto-repeat is off");
        const unsigned a = keyboard.keycode(XK_a);
        const unsigned k = keyboard.keycode(XK_k);
        const unsigned z = keyboard.keycode(XK_z);

        QVERIFY(summon(keyboard));
        QVERIFY(held());
        QVERIFY(keyboard.tap(a));
        // Held from before the limit to a moment after it (shorter than the repeat's delay),
        // the main thread stalled all along.
        const auto pressed = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point wentOn;
        holdDown(keyboard, k, [&] {
            if (held())
                return false;
            if (wentOn == std::chrono::steady_clock::time_point{})
                wentOn = std::chrono::steady_clock::now();
            return std::chrono::steady_clock::now() - wentOn > std::chrono::milliseconds(delay / 2);
        });
        const int whileHeld = pressesWhileHeld(
            keyboard, std::chrono::duration_cast<std::chrono::milliseconds>(wentOn - pressed));
        QVERIFY(whileHeld > 5);

        const std::vector<unsigned> read = pressesUntilQuiet(keyboard, front);
        QVERIFY(!read.empty());
        QCOMPARE(read.front(), a);
        const int ks = int(std::count(read.begin(), read.end(), k));
        // The server's repeat timer slips on a busy machine: a few presses fewer may be made.
        QVERIFY2(ks >= whileHeld * 3 / 4 && ks == int(read.size()) - 1,
                 qPrintable(QString("%1 presses of the key held, %2 made while it was held")
                                .arg(ks)
                                .arg(whileHeld)));
        // Let go, it is up: typed again, it comes as it did before.
        char down[32] = {};
        XQueryKeymap(d, down);
        QVERIFY((down[k / 8] & (1 << (k % 8))) == 0);
        QVERIFY(keyboard.tap(k));
        QVERIFY(keyboard.tap(z));
        QCOMPARE(pressesRead(keyboard, front, 2), (std::vector<unsigned>{k, z}));
    }

    // Typing on without a pause across the limit, keys through the server's test extension each
    // down for a moment: every one reaches the window, in order.
    void keysTypedOnAcrossTheLimitArriveWhole() {
        test::KeyTestClient keyboard;
        const Window front = keyboard.focusedWindow();
        Display* d = keyboard.display();
        QVERIFY(summon(keyboard));
        std::vector<unsigned> typed;
        const auto begun = std::chrono::steady_clock::now();
        for (KeySym letter = XK_a; std::chrono::steady_clock::now() - begun < limit + 500ms;
             letter = letter == XK_z ? XK_a : letter + 1) {
            const unsigned key = keyboard.keycode(letter);
            XTestFakeKeyEvent(d, key, True, CurrentTime);
            XSync(d, False);
            std::this_thread::sleep_for(12ms);
            XTestFakeKeyEvent(d, key, False, CurrentTime);
            XSync(d, False);
            std::this_thread::sleep_for(4ms);
            typed.push_back(key);
        }
        QVERIFY(!held());
        const std::vector<unsigned> read = pressesRead(keyboard, front, typed.size());
        // Every key, in order; only a key the other client types while the server switches
        // between it and the keys given back may land among them (a busy server does so).
        std::vector<unsigned> sortedRead = read;
        std::vector<unsigned> sortedTyped = typed;
        std::sort(sortedRead.begin(), sortedRead.end());
        std::sort(sortedTyped.begin(), sortedTyped.end());
        QVERIFY2(sortedRead == sortedTyped, difference(read, typed).constData());
        QVERIFY2(read == typed || inOrderButOne(read, typed), difference(read, typed).constData());
    }

    // The keys go to the window they were typed for, which had the focus at the press, though
    // another window took it during the hold; the keys after go where the focus is.
    void keysGoToTheWindowTheyWereTypedFor() {
        test::KeyTestClient keyboard;
        const Window typedFor = keyboard.focusedWindow();
        QVERIFY(summon(keyboard));
        const std::vector<unsigned> early{keyboard.keycode(XK_a), keyboard.keycode(XK_b)};
        for (unsigned key : early)
            QVERIFY(keyboard.tap(key));
        const Window other = keyboard.focusedWindow();
        const std::vector<unsigned> late{keyboard.keycode(XK_c), keyboard.keycode(XK_d)};
        for (unsigned key : late)
            QVERIFY(keyboard.tap(key));
        QVERIFY(held());

        std::vector<unsigned> all = early;
        all.insert(all.end(), late.begin(), late.end());
        QCOMPARE(pressesRead(keyboard, typedFor, all.size()), all);
        QVERIFY(!held());
        // The focus back where it went.
        Window focus = 0;
        for (int waited = 0; waited < 2000 && focus != other; waited += 5) {
            int revert = 0;
            XGetInputFocus(keyboard.display(), &focus, &revert);
            std::this_thread::sleep_for(5ms);
        }
        QCOMPARE(focus, other);
        QVERIFY(keyboard.tap(keyboard.keycode(XK_e)));
        QCOMPARE(pressesRead(keyboard, other, 1), std::vector<unsigned>{keyboard.keycode(XK_e)});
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
