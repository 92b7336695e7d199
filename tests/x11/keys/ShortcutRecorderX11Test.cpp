// The recorder fixture first: it orders the core, Qt and X11 headers.
#include "ShortcutRecording.h"

#include "support/QtTestRegistry.h"
#include "tandle/settings/FlatKeyCap.h"
#include "x11/platform/X11TestMain.h"

#include <QApplication>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include <X11/keysym.h>

using namespace tandle;

// Checks one recording from three sides: the text on the recorder's caps, the chord the center
// displays, and the grabs the server holds, which a second client probes by trying to take them.
class ShortcutRecorderX11Test : public QObject {
    Q_OBJECT
private slots:
    void aRecordedChordReplacesTheOldGrabAndSummons() {
        test::ShortcutRecording r;
        QVERIFY(r.start());
        test::KeyTestClient other;
        const unsigned b = other.keycode(XK_b);
        const unsigned v = other.keycode(XK_v);
        // True here means start() already holds Ctrl+B; without this check, finding the chord free
        // at the end would prove nothing.
        QVERIFY(other.heldElsewhere(b, ControlMask));

        r.recorder->modifierCap().click();
        QVERIFY(test::KeyTestClient::type({"ctrl+shift"}));
        // V is typed only once the recorder has moved on to the key stage, so it cannot arrive
        // while the modifiers are still being taken.
        QTRY_COMPARE(r.recorder->model().stage(), ShortcutRecorderModel::Stage::key);
        QVERIFY(test::KeyTestClient::type({"v"}));
        QTRY_COMPARE(r.center->displayText(), u"Ctrl+Shift+V"_qs);
        QCOMPARE(r.recorder->modifierCap().text() + "+" + r.recorder->keyCap().text(),
                 u"Ctrl+Shift+V"_qs);

        // The old chord is free for anyone again; the new one is ours and summons.
        QVERIFY(!other.heldElsewhere(b, ControlMask));
        QVERIFY(other.heldElsewhere(v, ControlMask | ShiftMask));
        // The total is compared exactly: if the old Ctrl+B summoned as well, running the queue
        // would give 2 instead of 1.
        QVERIFY(r.summonsAfter({"ctrl+b", "ctrl+shift+v"}, 1));
    }

    void aChordAnotherClientHoldsLeavesTheOldOneWorking() {
        test::ShortcutRecording r;
        QVERIFY(r.start());
        test::KeyTestClient other;
        const unsigned b = other.keycode(XK_b);
        // Only the key is recorded below, so K joins the Ctrl kept from Ctrl+B and runs into
        // exactly this grab.
        QVERIFY(other.grab(other.keycode(XK_k), ControlMask));

        r.recorder->keyCap().click();
        QVERIFY(test::KeyTestClient::type({"k"}));
        QTRY_COMPARE(r.recorder->model().stage(), ShortcutRecorderModel::Stage::idle);
        QCOMPARE(r.recorder->keyCap().look(), FlatKeyCap::Look::refused);
        QCOMPARE(r.recorder->modifierCap().text() + "+" + r.recorder->keyCap().text(),
                 u"Ctrl+B"_qs);
        QCOMPARE(r.center->displayText(), u"Ctrl+B"_qs);
        // Nothing is stored for a refused chord, so the settings do not name a key that was never
        // grabbed.
        QVERIFY(!r.defaults->contains("hotkeyDisplay"));

        QVERIFY(other.heldElsewhere(b, ControlMask));
        QVERIFY(r.summonsAfter({"ctrl+b"}, 1));
    }
};

static int runShortcutRecorderX11Test(int argc, char** argv) {
    return tandle::test::runUnderXvfb<QApplication, ShortcutRecorderX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(ShortcutRecorderX11Test, runShortcutRecorderX11Test);

#include "ShortcutRecorderX11Test.moc"
