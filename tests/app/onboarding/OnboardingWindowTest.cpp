/*
 * Drives the onboarding window as a user would, with clicks, key presses and closing, and checks
 * what reaches the stored settings, the hot key and the permission cards. The controller makes the
 * window on show(), its view draws the page of the current step, and the flow behind them decides
 * that step. Closing the window stores onboarding as completed, while destroying the controller
 * does not. A page may be made anew when state changes, so tests look its widgets up again, and
 * they process events to let closed windows go.
 */
#include "OnboardingFakes.h"
#include "support/FakeAccessibilityTrust.h"
#include "support/FakeGlobalHotkeys.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/KeyCode.h"
#include "tandle/settings/FlatKeyCap.h"
#include "tandle/settings/ShortcutRecorderView.h"
#include "tandle/shell/OnboardingCards.h"
#include "tandle/shell/OnboardingFlow.h"
#include "tandle/shell/OnboardingTexts.h"
#include "tandle/shell/OnboardingView.h"
#include "tandle/shell/OnboardingWindowController.h"
#include "tandle/system/AccessibilityAccess.h"
#include "tandle/system/HotkeyCenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVariantAnimation>

using namespace tandle;

class OnboardingWindowTest : public QObject {
    Q_OBJECT

    // The controller among real parts: settings in a temp folder, the Accessibility monitor on a
    // trust answer the test sets, the summon hot key on a table of global keys.
    struct Fixture : test::SettingsFixture {
        test::FakeAccessibilityTrust trust;
        AccessibilityAccess accessibility{trust, executor};
        test::FakeGlobalHotkeys hotkeys;
        HotkeyCenter hotkey{*defaults, hotkeys, executor};
        test::FakeScreenshotFolder folder;
        test::FakeScreenshotWatcher watcher;
        int panelHides = 0;
        // Empty by default, in which case the welcome page shows the shortcut as text.
        std::function<QWidget*(QWidget*)> recorder;
        // Declared last so that it is destroyed first: it works with the monitor, the hot key and
        // the fakes above it.
        std::unique_ptr<OnboardingWindowController> controller;

        // Builds a controller from what the fixture holds at this moment. The constructor has
        // already called it with an empty recorder, so a test that sets one must call it again,
        // which replaces the first controller.
        void make() {
            OnboardingServices s;
            s.hidePanels = [this] { ++panelHides; };
            s.screenshotFolder = &folder;
            s.screenshotWatcher = &watcher;
            s.makeShortcutRecorder = recorder;
            controller =
                std::make_unique<OnboardingWindowController>(*defaults, accessibility, &hotkey, s);
        }
        Fixture() { make(); }

        // Needs an open window: call it after show() and before the window is closed.
        OnboardingView& view() { return *controller->view(); }
        OnboardingStep step() { return controller->flow()->currentStep.get(); }
        bool completed() { return defaults->boolean(defaults::hasCompletedOnboarding, false); }
        // Lets go of closed windows.
        void settle() { QCoreApplication::processEvents(); }
        // Clicks forward only, so the target must be the current page or a later one. From welcome
        // to permissions it clicks twice; asked to go back from permissions, it would press "Get
        // Started" and close the window.
        void to(OnboardingStep target) {
            while (step() != target)
                view().primaryButton()->click();
        }
        // Collects the labels of the current page at any depth. Buttons are not labels, so their
        // captions are not included.
        QStringList pageTexts() {
            QStringList texts;
            for (QLabel* l : view().page()->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    texts << l->text();
            return texts;
        }
        // Null when the current page has no card of that name. Ask again after a change of state
        // instead of keeping the pointer, as the page may have been rebuilt.
        OnboardingPermissionCard* card(const char* name) {
            return view().page()->findChild<OnboardingPermissionCard*>(name);
        }
    };

private slots:
    void showMakesTheWindowAtTheFirstPageAndHidesThePanels() {
        Fixture f;
        // Building the controller alone makes no window; show() does.
        QVERIFY(!f.controller->window());
        f.controller->show();
        QWidget* window = f.controller->window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->size(), QSize(540, 580));
        QCOMPARE(window->minimumSize(), window->maximumSize()); // not resizable
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        // No title bar of the manager's to offer minimise or maximise: the view closes it.
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowTitle().isEmpty());
        QCOMPARE(f.panelHides, 1);
        QCOMPARE(f.step(), OnboardingStep::welcome);
        QCOMPARE(f.folder.restores, 1); // the permissions are asked afresh
        QVERIFY(!f.completed());
    }

    void closingTheWindowOnAnyPageMarksOnboardingDone_data() {
        QTest::addColumn<OnboardingStep>("page");
        QTest::newRow("first page") << OnboardingStep::welcome;
        QTest::newRow("last page") << OnboardingStep::permissions;
    }
    void closingTheWindowOnAnyPageMarksOnboardingDone() {
        QFETCH(OnboardingStep, page);
        Fixture f;
        f.controller->show();
        f.to(page);
        // The pointer turns null only when the widget is destroyed, so the last check tells a
        // deleted window from a hidden one. The controller forgets the window at once, but the
        // widget itself goes when events are processed.
        QPointer<QWidget> window = f.controller->window();
        QVERIFY(window->close());
        QVERIFY(f.completed());
        QVERIFY(!f.controller->window());
        f.settle();
        QVERIFY(!window); // let go
    }

    // The view's own close button, in the top right corner on every page, ends onboarding as
    // a title bar's would.
    void theCloseButtonClosesAndMarksOnboardingDone() {
        Fixture f;
        f.controller->show();
        f.to(OnboardingStep::utilities);
        QAbstractButton* close = f.view().closeButton();
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));
        // The place is checked loosely, the right half and the top 48 pixels, so small changes of
        // margin do not matter.
        QVERIFY(close->geometry().left() > OnboardingView::width / 2);
        QVERIFY(close->geometry().bottom() < 48);
        QPointer<QWidget> window = f.controller->window();
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(f.completed());
        QVERIFY(!f.controller->window());
        f.settle();
        QVERIFY(!window);
    }

    void returnThroughEveryPageCompletesAndCloses() {
        Fixture f;
        f.controller->show();
        QTest::keyClick(&f.view(), Qt::Key_Return);
        QCOMPARE(f.step(), OnboardingStep::utilities);
        // Return and the keypad's Enter are different key codes, and both must act as the primary
        // button.
        QTest::keyClick(&f.view(), Qt::Key_Enter);
        QCOMPARE(f.step(), OnboardingStep::permissions);
        QVERIFY(!f.completed());
        QTest::keyClick(&f.view(), Qt::Key_Return);
        QVERIFY(f.completed());
        QVERIFY(!f.controller->window());
        f.settle();
    }

    void endingTheProcessWithTheWindowOpenLeavesOnboardingUndone() {
        Fixture f;
        f.controller->show();
        f.to(OnboardingStep::permissions);
        // Stands for the process ending. Tearing down the open window must not pass for the user
        // closing it, or completion would be stored without "Get Started" or a close.
        f.controller.reset();
        QVERIFY(!f.completed());
    }

    void showWhileOpenReusesTheWindowAndStartsAtTheFirstPage() {
        Fixture f;
        f.controller->show();
        QWidget* window = f.controller->window();
        f.to(OnboardingStep::permissions);
        f.controller->show();
        // The same window is kept, but the flow starts over and the panels are hidden a second
        // time: each show() does both, open or not.
        QCOMPARE(f.controller->window(), window);
        QCOMPARE(f.step(), OnboardingStep::welcome);
        QCOMPARE(f.panelHides, 2);
    }

    void reopeningAfterCompletionBuildsANewWindowAtTheFirstPage() {
        Fixture f;
        f.controller->show();
        f.to(OnboardingStep::utilities);
        f.controller->window()->close();
        // Lets the closed window go before the next show(), which then has to build one. The page
        // must be the first again, although the last visit stopped at utilities.
        f.settle();
        f.controller->show();
        QVERIFY(f.controller->window());
        QCOMPARE(f.step(), OnboardingStep::welcome);
        f.controller->window()->close();
        QVERIFY(f.completed());
        f.settle();
    }

    // Returning from the folder chooser or another window must not throw the user back to the
    // first page.
    void windowBecomingKeyAgainKeepsItsPage() {
        Fixture f;
        f.controller->show();
        f.to(OnboardingStep::permissions);
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(f.controller->window());
        // Sent by hand so that the window surely gets an activation, whatever the platform does
        // with the calls above.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(f.controller->window(), &activate);
        QCOMPARE(f.step(), OnboardingStep::permissions);
    }

    void applicationBecomingActiveAsksThePermissionsAgain() {
        Fixture f;
        f.controller->show();
        f.to(OnboardingStep::permissions);
        QVERIFY(!f.card("accessibilityCard")->looksGranted());
        f.trust.trusted = true;
        f.folder.access.set(true);
        const int restores = f.folder.restores;
        // The executor is not advanced here, so the accessibility card can turn granted only
        // because this call asks again. Unlike show(), it must leave the page as it is.
        f.controller->applicationDidBecomeActive();
        QCOMPARE(f.folder.restores, restores + 1);
        QVERIFY(f.card("accessibilityCard")->looksGranted());
        QCOMPARE(f.step(), OnboardingStep::permissions);
    }

    void backIsAbsentOnTheFirstPageWithItsSpaceKept() {
        Fixture f;
        f.controller->show();
        OnboardingView& view = f.view();
        QVERIFY(view.backButton()->isHidden());
        // Button and placeholder take turns: one is hidden whenever the other is not, which keeps
        // the rest of the bar from shifting.
        QVERIFY(!view.backPlaceholder()->isHidden());
        QCOMPARE(view.backPlaceholder()->width(), 50);
        QCOMPARE(view.primaryButton()->text(), QStringLiteral("Continue"));
        view.primaryButton()->click();
        QVERIFY(!view.backButton()->isHidden());
        QVERIFY(view.backPlaceholder()->isHidden());
        QCOMPARE(view.backButton()->text(), QStringLiteral("Back"));
        view.primaryButton()->click();
        QCOMPARE(view.primaryButton()->text(), QStringLiteral("Get Started"));
        // Dots count from zero, so the third page is 2.
        QCOMPARE(view.dots()->current(), 2);
        view.backButton()->click();
        QCOMPARE(f.step(), OnboardingStep::utilities);
        // Going back from page 2 to page 1 animates the dots. Finishing the motion jumps to its
        // end, where the current dot is 20 wide and the one just left has shrunk to 8; read
        // earlier, the widths could be anywhere between.
        QVERIFY(view.dots()->motion().isRunning());
        view.dots()->motion().finish();
        QCOMPARE(view.dots()->dotWidth(1), 20.0);
        QCOMPARE(view.dots()->dotWidth(2), 8.0);
    }

    void permissionCardsShowTheirStateAndFollowIt() {
        Fixture f;
        f.controller->show();
        f.to(OnboardingStep::permissions);
        auto* accessibility = f.card("accessibilityCard");
        auto* folder = f.card("screenshotFolderCard");
        QVERIFY(accessibility && folder);
        // An ungranted card offers a button and a hint and has no badge; a granted one, checked
        // further down, is the exact reverse.
        for (auto* card : {accessibility, folder}) {
            QVERIFY(!card->looksGranted());
            QVERIFY(card->actionButton());
            QVERIFY(card->hint());
            QVERIFY(!card->badge());
        }
        QCOMPARE(accessibility->actionButton()->text(), QStringLiteral("Grant Access…"));
        QCOMPARE(folder->actionButton()->text(), QStringLiteral("Choose Folder…"));

        // Trust arrives through the monitor's own re-check, without a click.
        accessibility->actionButton()->click();
        f.trust.trusted = true;
        f.executor.advance(0.5);
        // Looked up afresh, since the change of trust may have replaced the card that was clicked.
        QVERIFY(f.card("accessibilityCard")->looksGranted());

        f.folder.chooserGrants = true;
        f.card("screenshotFolderCard")->actionButton()->click();
        f.settle();
        for (const char* name : {"accessibilityCard", "screenshotFolderCard"}) {
            auto* card = f.card(name);
            QVERIFY(card->looksGranted());
            QVERIFY(!card->actionButton());
            QVERIFY(!card->hint());
            QVERIFY(card->badge());
        }
        // Shows that the card's button reached the flow and began the import, not merely that the
        // card changed its look.
        QCOMPARE(f.watcher.calls.front(), std::string("startFolderWatch"));
        f.view().primaryButton()->click(); // "Get Started" works whatever the states
        QVERIFY(f.completed());
        f.settle();
    }

    void welcomeShowsTheSummonShortcutTheDesktopWayAndFollowsIt() {
        Fixture f;
        f.controller->show();
        QVERIFY(f.pageTexts().contains(QStringLiteral("Ctrl+B")));
        QCOMPARE(f.hotkey.update(40, keycode::cmdKey | keycode::shiftKey, QStringLiteral("⇧⌘K")),
                 HotkeyUpdateResult::registered);
        f.settle();
        // The hot key keeps its label in symbols, but the page spells it out: ⌘ becomes Ctrl and
        // is put first, so ⇧⌘K reads Ctrl+Shift+K.
        QVERIFY2(f.pageTexts().contains(QStringLiteral("Ctrl+Shift+K")),
                 qPrintable(f.pageTexts().join('|')));
    }

    void aPluggedInShortcutRecorderTakesTheShortcutsPlace() {
        Fixture f;
        f.recorder = [](QWidget* parent) {
            auto* recorder = new QWidget(parent);
            recorder->setObjectName(QStringLiteral("recorder"));
            return recorder;
        };
        f.make();
        f.controller->show();
        QVERIFY(f.view().page()->findChild<QWidget*>(QStringLiteral("recorder")));
        // The recorder stands instead of the shortcut text, not beside it.
        QVERIFY(!f.pageTexts().contains(QStringLiteral("Ctrl+B")));
    }

    void theSettingsRecorderRecordsFromTheShortcutCard() {
        Fixture f;
        f.recorder = [&f](QWidget* parent) {
            return new ShortcutRecorderView(f.hotkey, f.executor, parent);
        };
        f.make();
        f.controller->show();
        auto* recorder = f.view().page()->findChild<ShortcutRecorderView*>();
        QVERIFY(recorder);
        QCOMPARE(recorder->keyCap().text(), u"B"_qs);
        QTest::mouseClick(&recorder->keyCap(), Qt::LeftButton);
        // The key goes to the window, not to the cap that was clicked, so the recorder has to
        // catch it there while it is recording.
        QTest::keyClick(f.controller->window(), Qt::Key_J);
        // Only the key was recorded; the modifier stays, so ⌘B becomes ⌘J.
        QCOMPARE(f.hotkey.displayString.get(), u"⌘J"_qs);
        QCOMPARE(recorder->modifierCap().text() + "+" + recorder->keyCap().text(), u"Ctrl+J"_qs);
    }

    // As in the settings window: the modifier cap takes a chord, saves it at once and goes on to
    // the key; the page is not made anew under the recording.
    void theOnboardingRecorderRecordsChordThenKey() {
        Fixture f;
        f.recorder = [&f](QWidget* parent) {
            return new ShortcutRecorderView(f.hotkey, f.executor, parent);
        };
        f.make();
        f.controller->show();
        // Turns null if the page is rebuilt, which would cut the recording off between chord and
        // key. Saving the chord changes the very shortcut this page shows, so that is a real
        // possibility here.
        QPointer<ShortcutRecorderView> recorder =
            f.view().page()->findChild<ShortcutRecorderView*>();
        QVERIFY(recorder);
        QWidget* window = f.controller->window();
        QTest::mouseClick(&recorder->modifierCap(), Qt::LeftButton);
        QTest::keyPress(window, Qt::Key_Control);
        QTest::keyPress(window, Qt::Key_Shift, Qt::ControlModifier);
        // Shift comes up while Control is still down. The chord must be the fullest set held,
        // Control with Shift; taking what is left at the final release would lose the Shift and
        // give ⌘B.
        QTest::keyRelease(window, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyRelease(window, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(f.hotkey.displayString.get(), u"⇧⌘B"_qs); // the chord, saved with the old key
        f.settle();
        QVERIFY(recorder);
        QCOMPARE(f.view().page()->findChild<ShortcutRecorderView*>(), recorder.data());
        QCOMPARE(recorder->model().stage(), ShortcutRecorderModel::Stage::key);
        QCOMPARE(recorder->keyCap().look(), FlatKeyCap::Look::recording);

        // Pressed with no modifier held: the key joins the chord saved before, and recording ends.
        QTest::keyClick(window, Qt::Key_K);
        QCOMPARE(f.hotkey.displayString.get(), u"⇧⌘K"_qs);
        QCOMPARE(recorder->model().stage(), ShortcutRecorderModel::Stage::idle);
        QCOMPARE(recorder->modifierCap().text() + "+" + recorder->keyCap().text(),
                 u"Ctrl+Shift+K"_qs);
    }

    // Each page sits in the middle of its area, the room left over shared above and below it,
    // not left as an empty band over the navigation bar.
    void eachPageIsCentredInItsArea() {
        Fixture f;
        f.controller->show();
        // The steps must be listed in page order, because to() only moves forward.
        for (OnboardingStep step : allOnboardingSteps) {
            f.to(step);
            // Lets the layout take effect before any geometry is read.
            f.settle();
            QWidget* page = f.view().page();
            // Grows into the smallest rectangle around the page's visible direct children; hidden
            // ones take no room and would distort it.
            QRect content;
            for (QWidget* child :
                 page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (child->isVisible())
                    content |= child->geometry();
            QVERIFY(!content.isEmpty());
            const int above = content.top();
            // QRect's bottom is the last row inside it, hence the 1. On a page 400 high with
            // content in rows 100 to 299, above is 100 and below is 400 - 1 - 299 = 100.
            const int below = page->height() - 1 - content.bottom();
            // Two pixels of slack allow for an odd remainder and rounding.
            QVERIFY2(std::abs(above - below) <= 2,
                     qPrintable(QStringLiteral("step %1: %2 above, %3 below")
                                    .arg(int(step))
                                    .arg(above)
                                    .arg(below)));
        }
    }

    void pagesSpeakOfTheDesktopNotOfAMac() {
        Fixture f;
        f.controller->show();
        QStringList all;
        for (OnboardingStep step : allOnboardingSteps) {
            f.to(step);
            all << f.pageTexts();
        }
        const QString text = all.join('\n');
        // These come before the bans because an empty text would pass every one of those.
        QVERIFY(text.contains(OnboardingTexts::welcomeTitle()));
        QVERIFY(text.contains(QStringLiteral("More Than Plain Text")));
        QVERIFY(text.contains(QStringLiteral("Synthesizes Ctrl+V keystrokes.")));
        QVERIFY(text.contains(QStringLiteral("XTEST")));
        for (const char* mac : {"⌘", "macOS", "Mac.", "your Mac", "System Settings", "sandbox"})
            QVERIFY2(!text.contains(QString::fromUtf8(mac)), mac);
    }

    void themeComesFromTheStoredSettingAndUnknownValuesAreCream_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("classic");
        QTest::newRow("cream") << "tandleCream" << false;
        QTest::newRow("classic") << "systemClassic" << true;
        QTest::newRow("unknown") << "neon" << false;
        QTest::newRow("empty") << "" << false;
    }
    void themeComesFromTheStoredSettingAndUnknownValuesAreCream() {
        QFETCH(QString, stored);
        QFETCH(bool, classic);
        Fixture f;
        // Stored after the controller was made but before show(), so the value has to count by the
        // time the window opens.
        f.defaults->set(defaults::appTheme, stored);
        f.controller->show();
        QCOMPARE(f.view().themePalette().theme() == AppTheme::systemClassic, classic);
        // Switches to the opposite theme while the window is open. For "neon", which opens as
        // cream, this stores the classic theme, and the view must follow without being reopened.
        f.defaults->set(defaults::appTheme, classic ? "tandleCream" : "systemClassic");
        f.settle();
        QCOMPARE(f.view().themePalette().theme() == AppTheme::systemClassic, !classic);
        QVERIFY(f.view().page()); // the page is drawn again in the new colours
        QCOMPARE(f.step(), OnboardingStep::welcome);
    }
};

TANDLE_QTEST_MAIN(OnboardingWindowTest);
#include "OnboardingWindowTest.moc"
