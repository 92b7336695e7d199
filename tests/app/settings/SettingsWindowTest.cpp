/*
 * Drives a real settings window through its controller and checks what outlives a close: the
 * chosen tab does, through the defaults store, while the window object and its model state do not.
 * Each test builds its own fixture, calls show(), acts on the view or sends key events, and reads
 * the outcome back from the defaults, the controller or the services. A close destroys the window,
 * so the view has to be fetched again after every reopening. Tests that rely on the window's own
 * key handling first wait until it is active.
 */
#include "SettingsTestServices.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/settings/FlatKeyCap.h"
#include "tandle/settings/GeneralTab.h"
#include "tandle/settings/SettingsModel.h"
#include "tandle/settings/SettingsView.h"
#include "tandle/settings/SettingsWindowController.h"
#include "tandle/settings/ShortcutRecorderView.h"
#include "tandle/system/HotkeyCenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

using namespace tandle;

namespace {

// The controller is declared after the services it is built from, so it is destroyed before them,
// and before the defaults and executor of the base class.
struct SettingsWindowFixture : test::SettingsFixture {
    test::SettingsTestServices services;
    std::unique_ptr<SettingsWindowController> controller;

    // Builds the controller but shows nothing, which leaves a test room to store defaults before
    // show() reads them.
    SettingsWindowFixture() { relaunch(); }
    // A new controller, as after quitting and starting the application again.
    void relaunch() {
        // The old controller has to go first: make_unique alone would build the new one while the
        // old one still lived on the same defaults and services.
        controller.reset();
        controller =
            std::make_unique<SettingsWindowController>(services.services(*defaults, executor));
    }
    // Dereferences without a check, so tests call it only after show().
    SettingsView& view() { return *controller->view(); }
    // The fallback tells a key that was never written from one holding an empty string, which one
    // of the rows below stores.
    QString stored() const {
        return defaults->string(QString::fromLatin1(defaults::settingsSelectedTab), "<none>");
    }
    // Closes the window as its close button does, and lets the close unwind.
    void closeWindow() {
        // QPointer turns null when the window is destroyed, and QTRY_VERIFY runs the event loop
        // while it waits, so a deletion that happens after close() returns is still seen.
        QPointer<QWidget> window = controller->window();
        window->close();
        QTRY_VERIFY(window.isNull());
    }
    // Goes through the application's widgets instead of the controller, so a second window the
    // controller no longer points to would be counted too.
    int settingsWindows() const {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            count += w->isVisible() && w->windowTitle() == QLatin1String("Settings");
        return count;
    }
};

} // namespace

// The one settings window: its tab, its life and what it does to the history panels.
class SettingsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnGeneralAndThenOnTheLastTabChosenAcrossClosingAndRelaunching() {
        SettingsWindowFixture f;
        f.controller->show();
        QCOMPARE(f.view().shownTab(), SettingsTab::general);
        // Opening alone must not write the key; only choosing a tab does.
        QCOMPARE(f.stored(), QStringLiteral("<none>"));

        f.view().tabs().setCurrentIndex(3);
        QCOMPARE(f.stored(), QStringLiteral("storage"));
        f.closeWindow();
        f.controller->show();
        QCOMPARE(f.view().shownTab(), SettingsTab::storage);

        // The first reopening kept the controller, which might simply remember the tab. With a new
        // controller the choice can only come from the defaults.
        f.closeWindow();
        f.relaunch();
        f.controller->show();
        QCOMPARE(f.view().shownTab(), SettingsTab::storage);
        QCOMPARE(f.view().tabs().tabText(3), QStringLiteral("Storage"));
    }

    void anUnknownStoredTabShowsGeneralAndStaysUntilATabIsPicked_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("another version's tab") << QStringLiteral("advanced");
        // Matching is case-sensitive: the stored form of this tab is "privacy".
        QTest::newRow("wrong case") << QStringLiteral("Privacy");
        QTest::newRow("empty") << QString();
        QTest::newRow("non-Latin") << QStringLiteral("общие");
    }
    void anUnknownStoredTabShowsGeneralAndStaysUntilATabIsPicked() {
        QFETCH(QString, stored);
        SettingsWindowFixture f;
        f.defaults->set(QString::fromLatin1(defaults::settingsSelectedTab), stored);
        f.controller->show();
        QCOMPARE(f.view().shownTab(), SettingsTab::general);
        // Falling back to General leaves the unknown value in place.
        QCOMPARE(f.stored(), stored);
        // Index 1 differs from the 0 now shown, so the tab widget reports a change and the stored
        // value is replaced.
        f.view().tabs().setCurrentIndex(1);
        QCOMPARE(f.stored(), QStringLiteral("shortcuts"));
    }

    void ctrlDigitPicksAndStoresTheTab_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << QStringLiteral("privacy");
        QTest::newRow("Ctrl+4") << int(Qt::Key_4) << QStringLiteral("storage");
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << QStringLiteral("shortcuts");
    }
    void ctrlDigitPicksAndStoresTheTab() {
        QFETCH(int, key);
        QFETCH(QString, stored);
        SettingsWindowFixture f;
        // Starting on Storage makes the Ctrl+4 row press the digit of the tab already shown, which
        // must leave it shown and stored; the other rows really switch.
        f.defaults->set(QString::fromLatin1(defaults::settingsSelectedTab), "storage");
        f.controller->show();
        // Qt runs a window's shortcuts only while that window is active.
        QVERIFY(QTest::qWaitForWindowActive(f.controller->window()));
        QTest::keyClick(f.controller->window(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(f.stored(), stored);
        QCOMPARE(rawValue(f.view().shownTab()), stored);
        QTest::keyClick(f.controller->window(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(f.view().shownTab(), SettingsTab::general);
        QCOMPARE(f.stored(), QStringLiteral("general"));
    }

    void escAndCtrlWCloseTheWindow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
    }
    void escAndCtrlWCloseTheWindow() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        SettingsWindowFixture f;
        f.controller->show();
        QPointer<QWidget> window = f.controller->window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The controller forgets the window at once, while the object itself may live a little
        // longer, hence the polling on the next line.
        QCOMPARE(f.controller->window(), nullptr);
        QTRY_VERIFY(window.isNull());
        QCOMPARE(f.settingsWindows(), 0);
    }

    // While the shortcut is recorded, Esc ends the recording only and Ctrl+W is the chord's key.
    void aRecordingKeepsEscAndCtrlWForItself() {
        SettingsWindowFixture f;
        f.defaults->set(QString::fromLatin1(defaults::settingsSelectedTab), "shortcuts");
        f.controller->show();
        QWidget* window = f.controller->window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* recorder = window->findChild<ShortcutRecorderView*>();
        QVERIFY(recorder);
        // Clicking the key cap starts the key stage. Esc must bring the recorder back to idle
        // without also closing the window.
        recorder->keyCap().click();
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(recorder->model().stage(), ShortcutRecorderModel::Stage::idle);
        QCOMPARE(f.controller->window(), window);
        recorder->keyCap().click();
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(f.controller->window(), window);
        // The key stage replaces only the key, so the default ⌘B becomes ⌘W. The stored text
        // writes Ctrl as ⌘.
        QCOMPARE(f.services.hotkey->displayString.get(), u"⌘W"_qs);
    }

    void repeatedOpensKeepOneWindowAndBringBackAMinimisedOne() {
        SettingsWindowFixture f;
        f.controller->show();
        QWidget* first = f.controller->window();
        QCOMPARE(first->windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(first->size(), QSize(SettingsView::width, SettingsView::height));
        f.controller->show();
        QCOMPARE(f.controller->window(), first);

        // A minimised window still exists, so show() has to restore this one instead of making
        // another or leaving it minimised.
        first->showMinimized();
        f.controller->show();
        QCOMPARE(f.controller->window(), first);
        QVERIFY(!first->isMinimized());
        QVERIFY(first->isVisible());
        QCOMPARE(f.settingsWindows(), 1);
    }

    void closingLetsTheWindowGoAndTheNextOpenStartsAfresh() {
        SettingsWindowFixture f;
        f.controller->show();
        // This reference is used only before the close; afterwards the model is fetched again
        // through the new view.
        SettingsModel& model = f.view().model();
        model.isShowingIconPickerPopover.set(true);
        f.closeWindow();
        QCOMPARE(f.controller->window(), nullptr);
        QCOMPARE(f.settingsWindows(), 0);

        f.controller->show();
        QVERIFY(!f.view().model().isShowingIconPickerPopover.get());
        QCOMPARE(f.settingsWindows(), 1);
    }

    void openingHidesThePanelsWithoutGivingTheFocusBack() {
        SettingsWindowFixture f;
        f.controller->show();
        // Guards first(), which must not be called on an empty list.
        QVERIFY(!f.services.delegate.isEmpty());
        QCOMPARE(f.services.delegate.first(), QStringLiteral("hide"));
        // This entry would mean the panels were hidden and the focus handed back, taking it from
        // the window being opened.
        QVERIFY(!f.services.delegate.contains("hide reactivate"));
        f.services.delegate.clear();
        f.controller->show();
        QCOMPARE(f.services.delegate.first(), QStringLiteral("hide"));
        f.services.delegate.clear();
        f.closeWindow();
        // Leaving the screen hides them too.
        QCOMPARE(f.services.delegate, QStringList{"hide"});
    }

    void becomingActiveAgainShowsALoginItemOrPermissionChangedElsewhere() {
        SettingsWindowFixture f;
        f.controller->show();
        auto* toggle = f.view().findChild<QCheckBox*>("launchAtLogin");
        QVERIFY(!toggle->isChecked());
        QVERIFY(!f.services.accessibility->isGranted.get());

        // The user turns the entry on in the desktop's startup settings, and grants trust.
        QVERIFY(f.services.autostart.registerItem());
        f.services.trust.trusted = true;
        // Nothing is polled: the changes made outside stay unseen until the application becomes
        // active.
        QVERIFY(!toggle->isChecked());
        // Called directly, so the test does not depend on the desktop sending an activation.
        f.view().applicationDidBecomeActive();
        QVERIFY(toggle->isChecked());
        QVERIFY(f.services.accessibility->isGranted.get());
    }

    void thePrivacyPageChecksAccessibilityWhenItComesOnScreen() {
        SettingsWindowFixture f;
        f.controller->show();
        // Trust changes after the window opened on General, so only the switch to Privacy, index
        // 2, can pick it up.
        f.services.trust.trusted = true;
        QVERIFY(!f.services.accessibility->isGranted.get());
        f.view().tabs().setCurrentIndex(2);
        QVERIFY(f.services.accessibility->isGranted.get());
    }
};

TANDLE_QTEST_MAIN(SettingsWindowTest);

#include "SettingsWindowTest.moc"
