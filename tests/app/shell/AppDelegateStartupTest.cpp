/*
 * Drives the application delegate through launch, focus changes, clean-up and shutdown, and
 * compares what a DelegateFixture recorded with what should have happened. A test sets defaults or
 * fake state, launches, triggers an event, then reads the recorded steps, ages, toasts, hides or
 * toggles. State that launch reads has to be set before f.launch(). Delayed work moves through
 * f.executor, so hours of schedule pass without real waiting. AppEvents::shared() is common to all
 * fixtures, so an event emitted there is not private to one test object.
 */
#include "DelegateFixture.h"
#include "support/QtTestRegistry.h"

#include "tandle/shell/AppEvents.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace tandle;
using tandle::test::DelegateFixture;

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot it
// is named after, which then runs once per row with a new fixture.
class AppDelegateStartupTest : public QObject {
    Q_OBJECT
private slots:
    // Calls applicationDidFinishLaunching directly, since f.launch() also gets through the queued
    // missing-file prune and would hide the boundary between synchronous and queued steps.
    void launchRunsTheStepsInOrderThenPrunesThenOffersOnboarding() {
        DelegateFixture f;
        // Without a stored interval no clean-up runs, and pruneOlderThan would be absent from the
        // expected list.
        f.defaults->set("autoCleanupInterval", "1_day");
        f.delegate->applicationDidFinishLaunching();
        const QStringList synchronous{
            "environment",    "startMonitor",  "startScreenshots", "startMemoryMonitoring",
            "statusItem",     "startUpdater",  "onInsert",         "onPasteboardChange",
            "readPasteboard", "hotkeyTrigger", "registerHotkey",   "pruneOlderThan"};
        QCOMPARE(f.steps, synchronous);

        // The missing-file prune is a task of its own on the main queue.
        f.executor.runMain();
        QCOMPARE(f.steps.mid(synchronous.size()), QStringList{"pruneMissingFiles"});

        // The two advances add up: nothing at 0.19 s, onboarding at 0.19 + 0.01 = 0.20 s.
        f.executor.advance(0.19);
        QVERIFY(!f.steps.contains("showOnboarding"));
        f.executor.advance(0.01);
        QCOMPARE(f.steps.last(), QString("showOnboarding"));
    }

    void memoryMonitoringStartsOnlyOnceAndFollowsFocusLoss() {
        DelegateFixture f;
        f.memoryAlreadyMonitoring = true;
        f.launch();
        QVERIFY(!f.steps.contains("startMemoryMonitoring"));
        // A delegate that found monitoring already running must not forward focus loss either, so
        // both the start and the later call are checked.
        emit AppEvents::shared().applicationDidResignActive();
        QVERIFY(!f.steps.contains("memoryResignActive"));

        // f is still alive here and shares AppEvents, so the count is taken from g's own steps.
        DelegateFixture g;
        g.launch();
        emit AppEvents::shared().applicationDidResignActive();
        QCOMPARE(g.steps.count("memoryResignActive"), 1);
    }

    void onboardingIsSkippedOnceCompleted() {
        DelegateFixture f;
        f.defaults->set("hasCompletedOnboarding", true);
        f.launch();
        // Far past the 0.2 s delay, so a merely postponed onboarding would show up.
        f.executor.advance(5);
        QVERIFY(!f.steps.contains("showOnboarding"));
    }

    void cleanupAgeFollowsTheSetting_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("age"); // 0: no clean-up at all
        QTest::newRow("absent") << QVariant() << 0.0;
        QTest::newRow("never") << QVariant("never") << 0.0;
        // Values are matched exactly. An unknown or differently cased one turns clean-up off; it
        // does not fall back to a default age.
        QTest::newRow("unknown value") << QVariant("2_days") << 0.0;
        QTest::newRow("wrong case") << QVariant("1_HOUR") << 0.0;
        QTest::newRow("hour") << QVariant("1_hour") << 3600.0;
        QTest::newRow("day") << QVariant("1_day") << 86400.0;
        QTest::newRow("week") << QVariant("1_week") << 604800.0;
    }
    void cleanupAgeFollowsTheSetting() {
        QFETCH(QVariant, stored);
        QFETCH(double, age);
        DelegateFixture f;
        // An invalid QVariant stands for a key that was never stored, so nothing is written for
        // that row.
        if (stored.isValid())
            f.defaults->set("autoCleanupInterval", stored);
        f.launch();
        f.executor.advance(900 * 3);
        if (age == 0) {
            QVERIFY(f.cleanupAges.empty());
        } else {
            // One run at launch plus three at 900, 1800 and 2700 s gives four, all with the same
            // age.
            QCOMPARE(f.cleanupAges, std::vector<double>(4, age));
        }
    }

    void cleanupRunsAtLaunchThenEvery900SecondsUntilTermination() {
        DelegateFixture f;
        f.defaults->set("autoCleanupInterval", "1_hour");
        f.launch();
        QCOMPARE(f.cleanupAges.size(), std::size_t(1));
        // Pins the period from both sides: still one run at 899 s, a second at 900 s.
        f.executor.advance(899);
        QCOMPARE(f.cleanupAges.size(), std::size_t(1));
        f.executor.advance(1);
        QCOMPARE(f.cleanupAges.size(), std::size_t(2));
        f.executor.advance(900);
        QCOMPARE(f.cleanupAges.size(), std::size_t(3));

        f.delegate->applicationWillTerminate();
        QVERIFY(!f.delegate->isAutoCleanupScheduled());
        // Four more periods would have added four runs if the schedule had survived termination.
        f.executor.advance(900 * 4);
        QCOMPARE(f.cleanupAges.size(), std::size_t(3));
    }

    // Removal has to go by the deleted ids. Dropping whatever the store does not currently list
    // would also lose a and d.
    void cleanupDropsOnlyTheDeletedItemsFromTheStack() {
        DelegateFixture f;
        f.defaults->set("autoCleanupInterval", "1_week");
        // a and d stand for items picked from search results, beyond the store's window.
        const auto a = DelegateFixture::item("a"), b = DelegateFixture::item("b"),
                   c = DelegateFixture::item("c"), d = DelegateFixture::item("d");
        f.stack.start({a, b, c, d}, false);
        // Puts the cursor on b, the item about to be deleted, which is the delicate case for the
        // cursor.
        f.stack.jump(1);

        f.launch(); // nothing deleted: the stack is left alone
        QCOMPARE(f.stack.total(), 4);

        // The second id is not in the stack and must change nothing, so the total falls from 4 to
        // 3.
        f.agedOut = {b.id, DelegateFixture::item("elsewhere").id};
        f.delegate->performAutoCleanup();
        QCOMPARE(f.stack.total(), 3);
        QCOMPARE(f.stack.items()[0].id, a.id);
        QCOMPARE(f.stack.items()[1].id, c.id);
        QCOMPARE(f.stack.items()[2].id, d.id);
        QCOMPARE(f.stack.cursor(), 1); // c came under the cursor
    }

    void missingFileToastCountsTheRemovedFiles_data() {
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("message"); // empty: no toast
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << "Missing file was removed from history";
        QTest::newRow("two") << 2 << "2 missing files were removed from history";
        // The number is written without a thousands separator.
        QTest::newRow("many") << 1234 << "1234 missing files were removed from history";
    }
    void missingFileToastCountsTheRemovedFiles() {
        QFETCH(int, removed);
        QFETCH(QString, message);
        DelegateFixture f;
        f.missingFiles = static_cast<std::size_t>(removed);
        f.launch();
        if (message.isEmpty()) {
            QVERIFY(f.toasts.empty());
        } else {
            QCOMPARE(f.toasts.size(), std::size_t(1));
            QCOMPARE(f.toasts[0].first, message);
            QCOMPARE(f.toasts[0].second, 2.5);
        }
    }

    // Launch prunes once with nothing missing, hence no toast. Each activation then queues its own
    // prune, without merging: 1 + 2 = 3 prunes and 2 toasts.
    void becomingActivePrunesAgainAndReportsOnlyItsOwnRemovals() {
        DelegateFixture f;
        f.launch();
        QVERIFY(f.toasts.empty());
        f.missingFiles = 1;
        f.delegate->applicationDidBecomeActive();
        f.delegate->applicationDidBecomeActive();
        f.executor.runMain();
        QCOMPARE(f.steps.count("pruneMissingFiles"), 3);
        QCOMPARE(f.toasts.size(), std::size_t(2));
    }

    void hotkeyTogglesTheChosenPresentationNotTheStatusItemOne() {
        DelegateFixture f;
        f.launch();
        // QVERIFY leaves the test on failure, so an unregistered callback is not called on the
        // next line.
        QVERIFY(f.hotkeyTrigger);
        f.hotkeyTrigger();
        QCOMPARE(f.toggles, std::vector<bool>{false});
        QCOMPARE(f.statusToggles, 0);
    }

    void stackChangesDriveTheHeadsUpPanelAndTheNotice() {
        DelegateFixture f;
        f.launch();
        QSignalSpy notices(&AppEvents::shared(), &AppEvents::pasteStackDidChange);
        // Drops the launch steps so that the exact lists below hold only the panel calls.
        f.steps.clear();
        f.stack.start({DelegateFixture::item("a"), DelegateFixture::item("b")}, false);
        QCOMPARE(f.steps, QStringList{"showStackHUD"});
        f.stack.cancel();
        QCOMPARE(f.steps, (QStringList{"showStackHUD", "hideStackHUD"}));
        QCOMPARE(notices.count(), 2);
    }

    void sidePanelFollowsItsEdgeOnlyWhileVisible() {
        DelegateFixture f;
        f.launch();
        emit AppEvents::shared().sidePanelEdgeDidChange();
        // Lets a posted reaction run; otherwise the negative check could pass just because nothing
        // had been delivered yet.
        QCoreApplication::processEvents();
        QVERIFY(!f.steps.contains("placeSidePanel"));
        // Changed after launch, so visibility must be looked up when the event arrives.
        f.sidePanelVisible = true;
        emit AppEvents::shared().sidePanelEdgeDidChange();
        QCoreApplication::processEvents();
        QCOMPARE(f.steps.count("placeSidePanel"), 1);
    }

    // The application losing the focus and a click in another application follow one rule.
    void losingTheFocusHidesThePanelsUnlessAWindowOfOursHoldsOn_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("resignHides");
        QTest::addColumn<bool>("clickHides");
        QTest::newRow("nothing") << "" << true << true;
        QTest::newRow("modal window") << "modal" << false << false;
        QTest::newRow("preview") << "preview" << false << false;
        QTest::newRow("text editor") << "editor" << false << false;
        QTest::newRow("onboarding") << "onboarding" << false << false;
        QTest::newRow("pinned side panel") << "pinned" << false << false;
        QTest::newRow("unpinned side panel") << "unpinned" << true << true;
        // A preview that exists but is not shown does not hold the panels up.
        QTest::newRow("hidden preview") << "hiddenPreview" << true << true;
        // A deactivation reported late, after a panel was shown and before it had the keyboard;
        // a click elsewhere is never late.
        QTest::newRow("panel just shown") << "justShown" << false << true;
    }
    void losingTheFocusHidesThePanelsUnlessAWindowOfOursHoldsOn() {
        QFETCH(QString, holder);
        QFETCH(bool, resignHides);
        QFETCH(bool, clickHides);
        DelegateFixture f;
        QWidget window;
        if (holder != "hiddenPreview")
            window.show();
        if (holder == "modal")
            f.modal = &window;
        if (holder == "preview" || holder == "hiddenPreview")
            f.preview = &window;
        if (holder == "editor")
            f.editor = &window;
        if (holder == "onboarding")
            f.onboarding = &window;
        // The side panel is visible in both of its rows, leaving the pin as the only difference.
        f.sidePanelVisible = holder == "pinned" || holder == "unpinned";
        f.panelAwaitsKey = holder == "justShown";
        f.defaults->set("sidePanelPinned", holder == "pinned");
        f.launch();
        f.delegate->applicationDidResignActive();
        QCOMPARE(f.hides, resignHides ? std::vector<bool>{false} : std::vector<bool>{});
        // Both triggers use one fixture, so the first result is cleared before the click is
        // judged.
        f.hides.clear();
        f.delegate->handleOutsideClick();
        QCOMPARE(f.hides, clickHides ? std::vector<bool>{false} : std::vector<bool>{});
    }

    void panelLosingKeyToThePreviewOrEditorStaysUp() {
        DelegateFixture f;
        // None of these widgets is shown: this rule goes by which window holds the key, unlike the
        // focus-loss rule, where a hidden preview does not count.
        QWidget panel, preview, editor, other;
        f.preview = &preview;
        f.editor = &editor;
        f.launch();

        f.key = &preview; // the preview took the focus from the panel
        f.delegate->windowDidResignKey(&panel);
        f.key = &editor;
        f.delegate->windowDidResignKey(&panel);
        // With no key window, the outcome depends on which window resigned.
        f.key = nullptr;
        f.delegate->windowDidResignKey(&preview); // the preview itself resigned
        QVERIFY(f.hides.empty());

        f.key = &other; // anything else hides without giving the focus back
        f.delegate->windowDidResignKey(&panel);
        QCOMPARE(f.hides, std::vector<bool>{false});
    }

    void callbacksDoNothingOnceTheDelegateIsGone() {
        DelegateFixture f;
        f.defaults->set("autoCleanupInterval", "1_hour");
        f.launch();
        // Copied first, so the callback can still be called after the delegate is destroyed.
        auto trigger = f.hotkeyTrigger;
        f.delegate.reset();
        // Discards everything recorded up to and including destruction; only later activity can
        // fail the checks.
        f.steps.clear();
        f.cleanupAges.clear();
        trigger();
        f.stack.start({DelegateFixture::item("a")}, false);
        emit AppEvents::shared().sidePanelEdgeDidChange();
        QCoreApplication::processEvents();
        // Covers four 900 s periods, so a surviving timer would have recorded clean-ups.
        f.executor.advance(3600);
        QVERIFY(f.toggles.empty());
        QVERIFY(f.steps.isEmpty());
        QVERIFY(f.cleanupAges.empty());
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in this source and
// not in a header.
TANDLE_QTEST_MAIN(AppDelegateStartupTest);
#include "AppDelegateStartupTest.moc"
