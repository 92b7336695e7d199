// The core's signal headers go before any Qt header, whose `emit` macro breaks them.
#include "support/QtTestRegistry.h"
#include "tandle/platform/KeyCode.h"
#include "tandle/platform/X11Hotkeys.h"
#include "x11/platform/X11TestMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <memory>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include "KeyTestClient.h"
#include <X11/keysym.h>

using namespace tandle;

namespace {
constexpr HotkeyChord ctrlB{keycode::b, keycode::cmdKey};
constexpr HotkeyChord f5{96, 0};
constexpr HotkeyId summonId{fourCharCode("TEST"), 1};
constexpr HotkeyId sentinelId{fourCharCode("TEST"), 2};
} // namespace

// The keyboard held from a hot key's press, on a private X server without a window manager:
// the keys typed after the press are kept in order, and handed to a window of the toolkit,
// which reads them with the text it would have read from the keyboard; or dropped.
class X11KeyboardHoldTest : public QObject {
    Q_OBJECT

    std::unique_ptr<X11Hotkeys> hotkeys_;
    Connection handler_;
    int sentinels_ = 0;
    int summons_ = 0;
    std::unique_ptr<QLineEdit> field_;

    KeyboardHold& hold() { return hotkeys_->keyboardHold(); }
    FocusTracker::WindowId fieldWindow() const { return FocusTracker::WindowId(field_->winId()); }
    // F5 fires once every key typed before it has been read.
    bool typedSoFarRead() {
        const int before = sentinels_;
        return test::KeyTestClient::type({"F5"}) &&
               QTest::qWaitFor([&] { return sentinels_ > before; }, 10000);
    }

private slots:
    void init() {
        hotkeys_ = X11Hotkeys::open();
        QVERIFY(hotkeys_);
        sentinels_ = 0;
        summons_ = 0;
        // The summon key takes the keyboard at its press, as the presenter does.
        handler_ = hotkeys_->installHandler([this](HotkeyId id) {
            if (id == summonId) {
                ++summons_;
                hold().take();
            } else {
                ++sentinels_;
            }
            return HotkeyEventResult::handled;
        });
        QVERIFY(hotkeys_->registerHotkey(ctrlB, summonId, HotkeyPress::holdsKeysUntilHandled));
        QVERIFY(hotkeys_->registerHotkey(f5, sentinelId));
        field_ = std::make_unique<QLineEdit>();
        field_->setGeometry(50, 50, 300, 40);
        field_->show();
        field_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(field_.get()));
    }
    void cleanup() {
        handler_.disconnect();
        hotkeys_.reset();
        field_.reset();
    }

    void keysTypedAfterTheHotKeyAreHandedOnInOrder() {
        QVERIFY(test::KeyTestClient::run({"key", "ctrl+b", "type", "Abc d"}));
        QVERIFY(typedSoFarRead());
        QVERIFY(hold().isHeld());
        QCOMPARE(field_->text(), QString());

        hold().handTo(fieldWindow());
        QVERIFY(!hold().isHeld());
        QTRY_COMPARE(field_->text(), QStringLiteral("Abc d"));
        // Let go: the next key reaches the focused window itself, after those handed on.
        QVERIFY(test::KeyTestClient::type({"e"}));
        QTRY_COMPARE(field_->text(), QStringLiteral("Abc de"));
    }

    // Under a second layout the letters handed on are that layout's, as typed.
    void keysAreHandedOnInTheLayoutTheyWereTypedIn() {
        QCOMPARE(QProcess::execute("setxkbmap", {"-layout", "us,ru"}), 0);
        test::KeyTestClient other;
        QVERIFY(other.lockGroup(1));
        const unsigned b = other.keycode(XK_b);
        const unsigned a = other.keycode(XK_a);
        QVERIFY(b != 0 && a != 0);
        QVERIFY(other.tap(b, {XK_Control_L}));
        QVERIFY(other.tap(a));
        QVERIFY(typedSoFarRead());
        QVERIFY(hold().isHeld());
        hold().handTo(fieldWindow());
        QTRY_COMPARE(field_->text(), QStringLiteral("ф"));
        QVERIFY(other.lockGroup(0));
        QCOMPARE(QProcess::execute("setxkbmap", {"-layout", "us"}), 0);
    }

    // No panel came: the keys go on to the window that has the focus, as typed, and after them
    // the next key typed.
    void releaseGivesTheKeysToTheFocusedWindow() {
        QVERIFY(test::KeyTestClient::run({"key", "ctrl+b", "type", "xY"}));
        QVERIFY(typedSoFarRead());
        QVERIFY(hold().isHeld());
        QCOMPARE(field_->text(), QString());
        hold().release();
        QVERIFY(!hold().isHeld());
        QVERIFY(test::KeyTestClient::type({"z"}));
        QTRY_COMPARE(field_->text(), QStringLiteral("xYz"));
    }

    // While the hot key is down its release and repeats are its own: the keyboard is let go
    // once it is up, and the keys typed meanwhile are handed on with the others. The next
    // press of the hot key fires again.
    void theHoldEndsOnceTheHotKeyIsUp() {
        test::KeyTestClient keyboard;
        Display* d = keyboard.display();
        const unsigned b = keyboard.keycode(XK_b);
        const unsigned control = keyboard.keycode(XK_Control_L);
        XTestFakeKeyEvent(d, control, True, CurrentTime);
        XTestFakeKeyEvent(d, b, True, CurrentTime);
        XTestFakeKeyEvent(d, control, False, CurrentTime);
        XSync(d, False);
        QVERIFY(keyboard.tap(keyboard.keycode(XK_q)));
        QVERIFY(typedSoFarRead());
        QVERIFY(hold().isHeld());

        hold().handTo(fieldWindow());
        QVERIFY(hold().isHeld());
        QVERIFY(keyboard.tap(keyboard.keycode(XK_w)));
        QVERIFY(typedSoFarRead());
        QCOMPARE(field_->text(), QString());

        XTestFakeKeyEvent(d, b, False, CurrentTime);
        XSync(d, False);
        QTRY_VERIFY(!hold().isHeld());
        QTRY_COMPARE(field_->text(), QStringLiteral("qw"));
        QCOMPARE(summons_, 1);
        QVERIFY(test::KeyTestClient::type({"ctrl+b"}));
        QTRY_COMPARE(summons_, 2);
    }
};

static int runX11KeyboardHoldTest(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, X11KeyboardHoldTest>(argc, argv);
}

TANDLE_TEST_MAIN(X11KeyboardHoldTest, runX11KeyboardHoldTest);

#include "X11KeyboardHoldTest.moc"
