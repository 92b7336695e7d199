/*
 * Drives the program's own runtime with real key presses on an X server and checks that the
 * recorder, the stored shortcut and the key held on the server stay in step. initTestCase builds
 * one runtime that the tests share, and the chord carries over between them: the first leaves
 * Ctrl+B in place, the second records Ctrl+Shift+V, and the third expects that chord and ends with
 * Ctrl+Alt+J. A second X client looks on from outside, holding a key to cause a refusal or probing
 * which chords are taken.
 */
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/settings/FlatKeyCap.h"
#include "tandle/settings/SettingsWindowController.h"
#include "tandle/settings/ShortcutRecorderView.h"
#include "tandle/shell/AppDelegate.h"
#include "tandle/shell/AppDelegateRuntime.h"
#include "tandle/shell/OnboardingView.h"
#include "tandle/shell/OnboardingWindowController.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/shell/SettingsRuntime.h"
#include "tandle/system/HotkeyCenter.h"
#include "x11/platform/X11TestMain.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

// X11 last: its macros (None, Bool, ...) clash with Qt's names.
#include "x11/keys/KeyTestClient.h"
#include <X11/keysym.h>

using namespace tandle;
using namespace tandle::test;

namespace {
// In milliseconds, the limit for the popover to appear.
constexpr int patience = 10000;
} // namespace

// The program's own runtime on a private X server: the settings window's recorder changes the
// real global key, which then summons the popover; a chord another client holds changes nothing.
class ShortcutsRuntimeX11Test : public QObject {
    Q_OBJECT
    TempDir home_;
    // Built in initTestCase, once the environment points into home_. Declared after home_, so it
    // is destroyed before the directory it uses.
    std::unique_ptr<AppDelegateRuntime> runtime_;
    KeyTestClient other_;

    PanelPresenter& presenter() { return runtime_->panels().presenter(); }
    // A null panel counts as not visible, so this can be polled before the first summon.
    bool popoverVisible() { return presenter().panel() && presenter().panel()->isVisible(); }

    // The settings window open and focused on the Shortcuts page; its recorder.
    ShortcutRecorderView* openRecorder() {
        runtime_->defaults().set(QStringLiteral("settingsSelectedTab"),
                                 QStringLiteral("shortcuts"));
        runtime_->settings().show();
        QWidget* window = runtime_->settings().controller().window();
        if (!window)
            return nullptr;
        window->activateWindow();
        // Typed keys go to the focused window, so a recorder handed out before activation could
        // miss them. Null tells the calling test that the window or its focus never came.
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        return window->findChild<ShortcutRecorderView*>();
    }
    QString caps(ShortcutRecorderView& r) {
        return r.modifierCap().text() + "+" + r.keyCap().text();
    }

private slots:
    void initTestCase() {
        // Both paths must be set before the runtime is constructed, or it would read and write the
        // user's own data and settings.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home_ / "data").string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home_ / "config").string()));
        QApplication::setOrganizationName(QStringLiteral("tandle"));
        QApplication::setApplicationName(QStringLiteral("tandle"));
        // The tests close windows and carry on, so the last one closing must not ask the
        // application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        runtime_ = std::make_unique<AppDelegateRuntime>(*qApp);
        // Onboarding counts as done until the last test clears this flag.
        runtime_->defaults().set(QStringLiteral("hasCompletedOnboarding"), true);
        runtime_->launch();
        QVERIFY(runtime_->hotkeyCenter() && runtime_->hotkeyCenter()->isRegistered());
    }
    void cleanupTestCase() {
        // A test that fails halfway returns early and can leave its window or the popover open.
        if (QWidget* window = runtime_->settings().controller().window())
            window->close();
        presenter().hidePanels(false);
    }

    void aChordAnotherClientHoldsLeavesCtrlBSummoning() {
        // X lets only one client grab a given key and modifier combination on a window, so with
        // Ctrl+K taken here the recorder's own attempt must fail.
        QVERIFY(other_.grab(other_.keycode(XK_k), ControlMask));
        ShortcutRecorderView* recorder = openRecorder();
        QVERIFY(recorder);
        // Only the key cap is clicked, so the Ctrl of Ctrl+B stays and typing k asks for Ctrl+K.
        recorder->keyCap().click();
        QVERIFY(KeyTestClient::type({"k"}));
        // The key arrives through the event loop, so wait for the recorder to finish before
        // reading its caps.
        QTRY_COMPARE(recorder->model().stage(), ShortcutRecorderModel::Stage::idle);
        QCOMPARE(recorder->keyCap().look(), FlatKeyCap::Look::refused);
        QCOMPARE(caps(*recorder), u"Ctrl+B"_qs);
        other_.ungrab(other_.keycode(XK_k), ControlMask);

        QVERIFY(KeyTestClient::type({"ctrl+b"}));
        QTRY_VERIFY_WITH_TIMEOUT(popoverVisible(), patience);
        presenter().hidePanels(false);
    }

    void aRecordedChordReplacesCtrlBAndSummonsThePopover() {
        ShortcutRecorderView* recorder = openRecorder();
        QVERIFY(recorder);
        recorder->modifierCap().click();
        QVERIFY(KeyTestClient::type({"ctrl+shift"}));
        // Modifiers alone complete the first half, and the recorder then waits for the key without
        // another click.
        QTRY_COMPARE(recorder->model().stage(), ShortcutRecorderModel::Stage::key);
        QVERIFY(KeyTestClient::type({"v"}));
        QTRY_COMPARE(caps(*recorder), u"Ctrl+Shift+V"_qs);
        // The stored form writes Ctrl as ⌘ and Shift as ⇧, so Ctrl+Shift+V reads ⇧⌘V.
        QCOMPARE(runtime_->defaults().string(QStringLiteral("hotkeyDisplay")), u"⇧⌘V"_qs);

        // The old grab must be gone as well as the new one made, or both chords would summon.
        QVERIFY(!other_.heldElsewhere(other_.keycode(XK_b), ControlMask));
        QVERIFY(other_.heldElsewhere(other_.keycode(XK_v), ControlMask | ShiftMask));
        // With the settings window closed, the chord has to be caught by the global grab and not
        // by a focused recorder.
        runtime_->settings().controller().window()->close();
        QVERIFY(KeyTestClient::type({"ctrl+shift+v"}));
        QTRY_VERIFY_WITH_TIMEOUT(popoverVisible(), patience);
        presenter().hidePanels(false);
    }

    // The onboarding's recorder records as the settings' does: chord, then key, with real keys.
    void onboardingRecordsChordThenKeyLikeTheSettings() {
        runtime_->defaults().set(QStringLiteral("hasCompletedOnboarding"), false);
        runtime_->delegate().showOnboardingIfNeeded();
        OnboardingWindowController* onboarding = runtime_->onboardingWindow();
        QVERIFY(onboarding && onboarding->window());
        QWidget* window = onboarding->window();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // A guarded pointer, because the check after the modifiers are stored asks whether the
        // recorder is still the same living widget.
        QPointer<ShortcutRecorderView> recorder = window->findChild<ShortcutRecorderView*>();
        QVERIFY(recorder);
        // This is the chord the test before recorded, so this test cannot pass on its own.
        QCOMPARE(caps(*recorder), u"Ctrl+Shift+V"_qs);

        recorder->modifierCap().click();
        QVERIFY(KeyTestClient::type({"ctrl+alt"}));
        // New modifiers are stored at once with the old key: Ctrl+Alt joins V as ⌥⌘V, before J is
        // typed.
        QTRY_COMPARE(runtime_->defaults().string(QStringLiteral("hotkeyDisplay")), u"⌥⌘V"_qs);
        QVERIFY(recorder);
        QTRY_COMPARE(recorder->model().stage(), ShortcutRecorderModel::Stage::key);
        QVERIFY(KeyTestClient::type({"j"}));
        QTRY_COMPARE(caps(*recorder), u"Ctrl+Alt+J"_qs);
        QCOMPARE(runtime_->defaults().string(QStringLiteral("hotkeyDisplay")), u"⌥⌘J"_qs);
        QVERIFY(other_.heldElsewhere(other_.keycode(XK_j), ControlMask | Mod1Mask));
        QVERIFY(!other_.heldElsewhere(other_.keycode(XK_v), ControlMask | ShiftMask));
        window->close();
    }
};

static int runShortcutsRuntimeX11Test(int argc, char** argv) {
    return runUnderXvfb<QApplication, ShortcutsRuntimeX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(ShortcutsRuntimeX11Test, runShortcutsRuntimeX11Test);

#include "ShortcutsRuntimeX11Test.moc"
