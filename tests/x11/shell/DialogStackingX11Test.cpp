/*
 * Checks, against a real X server and window manager, how the dialogs opened from the popover,
 * onboarding, settings and annotator windows stand to their owners. Each data row brings up an
 * owner window and stores in a closure the action that opens its dialog. whileUp() runs that
 * closure, which blocks, while a timer takes repeated looks through a separate Xlib connection and
 * then rejects the dialog. The last look is what the row's checks judge. All rows share one
 * runtime, launched before the first and destroyed after the last, so each row closes its owner
 * before it ends.
 */
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"
#include "tandle/annotation/ImageAnnotatorWindowController.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/ScreenshotAccessBanner.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/settings/SettingsWindowController.h"
#include "tandle/shell/AppDelegate.h"
#include "tandle/shell/AppDelegateRuntime.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/OnboardingWindowController.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/shell/SettingsRuntime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

// Xlib last: its macros clash with Qt's names.
#include "support/RuntimeUnderWindowManager.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace tandle;
using namespace tandle::test;

namespace {

// In milliseconds: the limit for one wait, not for a whole row, which may go through several
// waits.
constexpr int patience = 10000;

// What the window manager says about a dialog while it is up.
struct DialogSeen {
    // Set by look() alone, so it stays false when no visible modal dialog was found.
    bool up = false;
    bool transientForOwner = false;
    bool aboveOwner = false;
    bool focused = false;
    bool ownerVisible = false;
};

// Reads a window-list property of the root window. Xlib hands 32-bit property items over as an
// array of longs, even where a long has 64 bits, hence the cast to unsigned long. The length 4096
// counts 32-bit units, so at most 4096 windows are returned. A property that is absent or of
// another type gives an empty list.
std::vector<unsigned long> windowList(Display* d, Window root, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> list;
    if (XGetWindowProperty(d, root, XInternAtom(d, name, False), 0, 4096, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        list.assign(ids, ids + count);
        // Xlib allocated the buffer; the ids are already copied into the list.
        XFree(data);
    }
    return list;
}

// Reads the stacking order (bottom first), the active window and the dialog's transient-for
// from the window manager and the server.
DialogSeen look(WId dialog, WId owner, bool ownerVisible) {
    // Without a display connection the three facts read from X stay false, so the caller does not
    // count the dialog as settled and looks again at its next tick.
    DialogSeen seen;
    seen.up = true;
    seen.ownerVisible = ownerVisible;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return seen;
    const Window root = DefaultRootWindow(d);
    const auto stacking = windowList(d, root, "_NET_CLIENT_LIST_STACKING");
    // Position in the stacking list, or the list's size when the window is not in it.
    const auto at = [&](WId w) {
        return std::find(stacking.begin(), stacking.end(), w) - stacking.begin();
    };
    // Bottom first, a higher position is nearer the viewer. With the list {7, 5, 9}, owner 5 and
    // dialog 9 give 1 < 2, so the dialog is above. The first test rejects a dialog missing from
    // the list; a missing owner gets position 3 and fails the second.
    seen.aboveOwner = at(dialog) < long(stacking.size()) && at(owner) < at(dialog);
    // The property holds a single window; the empty check guards front() when the manager has not
    // set it.
    const auto active = windowList(d, root, "_NET_ACTIVE_WINDOW");
    seen.focused = !active.empty() && active.front() == dialog;
    Window transientFor = 0;
    seen.transientForOwner =
        XGetTransientForHint(d, dialog, &transientFor) && transientFor == owner;
    XCloseDisplay(d);
    return seen;
}

// The shown button of `window` titled `title`.
QAbstractButton* buttonTitled(QWidget* window, const QString& title) {
    if (!window)
        return nullptr;
    // Hidden buttons are skipped, so a button of the same title on a page not now shown is not
    // returned. The title must equal text() exactly, including any ampersands that mark or escape
    // a shortcut.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text() == title && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

// Every dialog the program opens, opened from the window that asks for it through the program's
// own runtime under a stacking window manager: the dialog must be transient for that window,
// above it in the manager's stacking order, and hold the keyboard, while its owner stays up.
class DialogStackingX11Test : public RuntimeUnderWindowManager {
    Q_OBJECT

    PanelPresenter& presenter() { return runtime_->panels().presenter(); }
    SettingsRuntime& settings() { return runtime_->settings(); }

    // Returns null when the panel is not exposed or not active in time; the caller checks this,
    // since a QVERIFY here could not end the test function.
    QWidget* showPopover() {
        presenter().showPanel(DisplayStyle::popover, false, false);
        PopoverPanel* panel = presenter().panel();
        if (!panel || !QTest::qWaitForWindowExposed(panel) ||
            !QTest::qWaitFor([&] { return panel->isActiveWindow(); }, patience))
            return nullptr;
        return panel;
    }
    QWidget* showSettings(const char* tab) {
        // The tab is stored before show(), so it is already in the defaults when the window comes
        // up.
        runtime_->defaults().set(QStringLiteral("settingsSelectedTab"), QString::fromLatin1(tab));
        settings().show();
        QWidget* window = settings().controller().window();
        if (!window || !QTest::qWaitForWindowExposed(window) ||
            !QTest::qWaitFor([&] { return window->isActiveWindow(); }, patience))
            return nullptr;
        return window;
    }
    QWidget* showOnboarding() {
        runtime_->delegate().showOnboardingIfNeeded();
        OnboardingWindowController* onboarding = runtime_->onboardingWindow();
        QWidget* window = onboarding ? onboarding->window() : nullptr;
        if (!window || !QTest::qWaitForWindowExposed(window) ||
            !QTest::qWaitFor([&] { return window->isActiveWindow(); }, patience))
            return nullptr;
        return window;
    }

    // Runs `open`, which blocks while its dialog is up; meanwhile waits until the manager shows
    // the dialog above `owner` with the focus (or gives up), notes what it saw and cancels it.
    static DialogSeen whileUp(QWidget* owner, const std::function<void()>& open) {
        // The timer fires inside the event loop that the dialog runs within open(). The lambda
        // captures locals by reference, which holds because poll is destroyed before the other
        // two.
        DialogSeen seen;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible()) {
                if (waited.elapsed() > patience)
                    poll.stop();
                return;
            }
            // Each tick overwrites the last look. If the dialog never settles, the look at the
            // time limit is kept, and the row's checks can then name the property that failed.
            seen = look(dialog->winId(), owner->winId(), owner->isVisible());
            const bool settled = seen.aboveOwner && seen.focused && seen.transientForOwner;
            if (settled || waited.elapsed() > patience) {
                // Stopped before the dialog closes, so no later tick overwrites the result or
                // queues a second reject.
                poll.stop();
                // Queued, so the dialog closes after this timer callback has returned. Calling the
                // slot by name serves any QDialog without knowing its class.
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            }
        });
        poll.start();
        open();
        poll.stop();
        return seen;
    }

public:
    using RuntimeUnderWindowManager::RuntimeUnderWindowManager;

private slots:
    void initTestCase() {
        QVERIFY(launchRuntime());
        AppEnvironment::shared().store.addText("a row to clear", std::nullopt, std::nullopt);
        // The launch looks for a pending onboarding a moment later; on a busy machine that look
        // could come after the onboarding row has shown it and turn it back to page one. A
        // timer due after it fires after it.
        bool launchLookDone = false;
        // The delay is in seconds and the timer in milliseconds: a delay of 2 would give 2 * 1000
        // + 100 = 2100 ms.
        QTimer::singleShot(int(AppDelegate::onboardingDelaySeconds * 1000) + 100,
                           [&launchLookDone] { launchLookDone = true; });
        QVERIFY(QTest::qWaitFor([&] { return launchLookDone; }, patience));
    }
    void cleanupTestCase() {
        // Must precede the reset, because presenter() reaches through runtime_.
        presenter().hidePanels(false);
        runtime_.reset();
    }

    // The strings are the keys that the test compares to choose its branch. A new row needs a
    // branch of its own, or the owner stays null and the row fails.
    void everyDialogComesAboveItsOwnerWithTheFocus_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("onboarding's Choose Folder") << "onboardingFolder";
        QTest::newRow("popover's screenshot-access banner") << "popoverBanner";
        QTest::newRow("popover's New Tag prompt") << "popoverNewTag";
        QTest::newRow("settings' screenshot folder chooser") << "settingsFolder";
        QTest::newRow("settings' application chooser") << "settingsApplication";
        QTest::newRow("settings' clear-history alert") << "settingsClear";
        QTest::newRow("annotator's Save As chooser") << "annotatorSave";
    }
    void everyDialogComesAboveItsOwnerWithTheFocus() {
        QFETCH(QString, dialog);
        QWidget* owner = nullptr;
        std::function<void()> open;
        if (dialog == "onboardingFolder") {
            runtime_->defaults().set(QStringLiteral("hasCompletedOnboarding"), false);
            owner = showOnboarding();
            QVERIFY(owner);
            // The folder card is on the last page.
            for (int page = 0; page < 2; ++page) {
                // Looked up afresh for each page, as only a button now visible counts. Two clicks
                // lead to the third page, with a short wait after each for the page to change.
                QAbstractButton* next = buttonTitled(owner, QStringLiteral("Continue"));
                QVERIFY(next);
                next->click();
                QTest::qWait(50);
            }
            QAbstractButton* choose = nullptr;
            QTRY_VERIFY((choose = buttonTitled(owner, QStringLiteral("Choose Folder…"))));
            open = [choose] { choose->click(); };
        } else if (dialog == "popoverBanner") {
            owner = showPopover();
            QVERIFY(owner);
            ScreenshotAccessBanner* banner = nullptr;
            for (QAbstractButton* button : owner->findChildren<QAbstractButton*>())
                if (auto* b = dynamic_cast<ScreenshotAccessBanner*>(button); b && b->isVisible())
                    banner = b;
            QVERIFY(banner);
            open = [banner] { banner->click(); };
        } else if (dialog == "popoverNewTag") {
            // The category is selected before the panel is shown; the button is then awaited, as
            // it may appear a little later.
            runtime_->panels().popoverModel().update(
                [](PopoverState& s) { s.selectedCategory = ItemCategory::tags; });
            owner = showPopover();
            QVERIFY(owner);
            QAbstractButton* newTag = nullptr;
            QTRY_VERIFY((newTag = buttonTitled(owner, QStringLiteral("New Tag"))));
            open = [newTag] { newTag->click(); };
        } else if (dialog == "settingsFolder") {
            owner = showSettings("privacy");
            QVERIFY(owner);
            auto* choose = owner->findChild<QAbstractButton*>(QStringLiteral("screenshotsButton"));
            QVERIFY(choose);
            open = [choose] { choose->click(); };
        } else if (dialog == "settingsApplication") {
            owner = showSettings("privacy");
            QVERIFY(owner);
            auto* menuButton =
                owner->findChild<QToolButton*>(QStringLiteral("excludeApplicationMenu"));
            QVERIFY(menuButton && menuButton->menu());
            // The menu fills itself as it opens.
            emit menuButton->menu()->aboutToShow();
            // Guards last() on an empty list. The prefix check below makes a changed menu order
            // fail here instead of triggering some other entry.
            QVERIFY(!menuButton->menu()->actions().isEmpty());
            QAction* choose = menuButton->menu()->actions().last();
            QVERIFY(choose->text().startsWith(QStringLiteral("Choose")));
            open = [choose] { choose->trigger(); };
        } else if (dialog == "settingsClear") {
            owner = showSettings("storage");
            QVERIFY(owner);
            // In a button's text a doubled ampersand displays as one, so the title is accepted in
            // either spelling.
            QAbstractButton* clear =
                buttonTitled(owner, QStringLiteral("Clear History Except Starred && Tagged…"));
            if (!clear)
                clear =
                    buttonTitled(owner, QStringLiteral("Clear History Except Starred & Tagged…"));
            QVERIFY(clear);
            // click() does nothing on a disabled button, and no dialog would come up. The history
            // row added in initTestCase gives the alert something to clear.
            QTRY_VERIFY(clear->isEnabled());
            open = [clear] { clear->click(); };
        }
        if (dialog == "annotatorSave") {
            // The annotator is given a plain image made here, so this row needs no screenshot.
            QImage image(160, 100, QImage::Format_ARGB32);
            image.fill(Qt::darkCyan);
            runtime_->panels().annotator().show(std::nullopt, image);
            owner = runtime_->panels().annotator().window();
            QVERIFY(owner && QTest::qWaitForWindowExposed(owner));
            QTRY_VERIFY_WITH_TIMEOUT(owner->isActiveWindow(), patience);
            QAbstractButton* save = buttonTitled(owner, QStringLiteral("Save As…"));
            QVERIFY(save);
            open = [save] { save->click(); };
        }
        QVERIFY(owner);
        const DialogSeen seen = whileUp(owner, open);
        // Checked first: without a dialog the other fields are false too, and their messages would
        // mislead.
        QVERIFY2(seen.up, "no dialog came up");
        QVERIFY2(seen.transientForOwner, "the dialog is not transient for the window that asked");
        QVERIFY2(seen.aboveOwner, "the dialog is beneath the window that asked for it");
        QVERIFY2(seen.focused, "the dialog does not hold the keyboard");
        QVERIFY2(seen.ownerVisible, "the owner hid while its dialog was up");
        // Closing the dialog hands the owner back, still up.
        QTest::qWait(200);
        QVERIFY2(owner->isVisible(), "the owner hid once its dialog closed");
        // Leaves neither the owner nor a panel on screen for the next row. A check that fails
        // earlier returns before this point.
        owner->close();
        presenter().hidePanels(false);
    }
};

static int runDialogStackingX11Test(int argc, char** argv) {
    // Set before runOnDesktop(), so the choice of window manager is in the environment when that
    // call begins.
    qputenv("TANDLE_TEST_WM", "openbox");
    return runOnDesktop<QApplication, DialogStackingX11Test>(argc, argv);
}

TANDLE_TEST_MAIN(DialogStackingX11Test, runDialogStackingX11Test);

#include "DialogStackingX11Test.moc"
