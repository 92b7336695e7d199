// The core's signal headers go before any Qt header, whose `emit` macro breaks them.
#include "core/support/ManualExecutor.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/X11Hotkeys.h"
#include "tandle/settings/FlatKeyCap.h"
#include "tandle/settings/ShortcutRecorderView.h"
#include "tandle/system/HotkeyCenter.h"
#include "x11/platform/X11TestMain.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include "KeyTestClient.h"
#include <X11/keysym.h>

using namespace tandle;

namespace {

// The recorder in a focused window, on the real global keys of a private X server; keys are
// typed by another client as a keyboard would.
struct Recording : test::SettingsFixture {
    std::unique_ptr<X11Hotkeys> hotkeys = X11Hotkeys::open();
    std::unique_ptr<HotkeyCenter> center;
    std::unique_ptr<ShortcutRecorderView> recorder;
    int summons = 0;

    bool start() {
        if (!hotkeys)
            return false;
        center = std::make_unique<HotkeyCenter>(*defaults, *hotkeys, executor);
        center->onTrigger = [this] { ++summons; };
        if (!center->registerHotkey())
            return false;
        recorder = std::make_unique<ShortcutRecorderView>(*center, executor);
        recorder->show();
        recorder->activateWindow();
        return QTest::qWaitForWindowActive(recorder.get());
    }
    // Types the chords and waits until the summon key has been answered that many times.
    bool summonsAfter(const QStringList& chords, int expected) {
        if (!test::KeyTestClient::type(chords))
            return false;
        // Each press is answered on the main queue.
        if (!QTest::qWaitFor([&] { return int(executor.pendingMain()) >= expected; }, 5000))
            return false;
        executor.runMain();
        return summons == expected;
    }
};

} // namespace

class ShortcutRecorderX11Test : public QObject {
    Q_OBJECT
private slots:
    void aRecordedChordReplacesTheOldGrabAndSummons() {
        Recording r;
        QVERIFY(r.start());
        test::KeyTestClient other;
        const unsigned b = other.keycode(XK_b);
        const unsigned v = other.keycode(XK_v);
        QVERIFY(other.heldElsewhere(b, ControlMask));

        r.recorder->modifierCap().click();
        QVERIFY(test::KeyTestClient::type({"ctrl+shift"}));
        QTRY_COMPARE(r.recorder->model().stage(), ShortcutRecorderModel::Stage::key);
        QVERIFY(test::KeyTestClient::type({"v"}));
        QTRY_COMPARE(r.center->displayText(), u"Ctrl+Shift+V"_qs);
        QCOMPARE(r.recorder->modifierCap().text() + "+" + r.recorder->keyCap().text(),
                 u"Ctrl+Shift+V"_qs);

        // The old chord is free for anyone again; the new one is ours and summons.
        QVERIFY(!other.heldElsewhere(b, ControlMask));
        QVERIFY(other.heldElsewhere(v, ControlMask | ShiftMask));
        QVERIFY(r.summonsAfter({"ctrl+b", "ctrl+shift+v"}, 1));
    }

    void aChordAnotherClientHoldsLeavesTheOldOneWorking() {
        Recording r;
        QVERIFY(r.start());
        test::KeyTestClient other;
        const unsigned b = other.keycode(XK_b);
        QVERIFY(other.grab(other.keycode(XK_k), ControlMask));

        r.recorder->keyCap().click();
        QVERIFY(test::KeyTestClient::type({"k"}));
        QTRY_COMPARE(r.recorder->model().stage(), ShortcutRecorderModel::Stage::idle);
        QCOMPARE(r.recorder->keyCap().look(), FlatKeyCap::Look::refused);
        QCOMPARE(r.recorder->modifierCap().text() + "+" + r.recorder->keyCap().text(),
                 u"Ctrl+B"_qs);
        QCOMPARE(r.center->displayText(), u"Ctrl+B"_qs);
        QVERIFY(!r.defaults->contains("hotkeyDisplay"));

        QVERIFY(other.heldElsewhere(b, ControlMask));
        QVERIFY(r.summonsAfter({"ctrl+b"}, 1));
    }

    // Under a Cyrillic layout the K key types "л": the recorder names the key by the symbol it
    // carries in the first group, as the grab takes it, and the chord then summons with the
    // Cyrillic group still on.
    void aKeyPressedUnderACyrillicLayoutIsRecordedAsThePhysicalKey() {
        QCOMPARE(QProcess::execute("setxkbmap", {"-layout", "us,ru"}), 0);
        test::KeyTestClient other;
        QVERIFY(other.lockGroup(1));
        Recording r;
        QVERIFY(r.start());
        const unsigned k = other.keycode(XK_k);
        QVERIFY(k != 0);

        r.recorder->keyCap().click();
        QVERIFY(other.tap(k));
        QTRY_COMPARE(r.recorder->model().stage(), ShortcutRecorderModel::Stage::idle);
        QCOMPARE(r.recorder->keyCap().look(), FlatKeyCap::Look::finished);
        QCOMPARE(r.center->displayText(), u"Ctrl+K"_qs);
        QVERIFY(other.heldElsewhere(k, ControlMask));

        QVERIFY(other.tap(k, {XK_Control_L}));
        QVERIFY(QTest::qWaitFor([&] { return r.executor.pendingMain() >= 1; }, 5000));
        r.executor.runMain();
        QCOMPARE(r.summons, 1);

        QVERIFY(other.lockGroup(0));
        QCOMPARE(QProcess::execute("setxkbmap", {"-layout", "us"}), 0);
    }
};

static int runShortcutRecorderX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, ShortcutRecorderX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(ShortcutRecorderX11Test, runShortcutRecorderX11Test);

#include "ShortcutRecorderX11Test.moc"
