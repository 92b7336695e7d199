/*
 * Drives the onboarding page logic without a window: the moves between three steps, the finish
 * callback and the two permissions, accessibility trust and the screenshot folder. Tests call the
 * flow as its buttons would, then read its state and the counters and call lists kept by the
 * fakes. Delayed work runs only when a test advances the manual executor.
 */
#include "tandle/shell/OnboardingFlow.h"
#include "OnboardingFakes.h"
#include "core/support/Log.h"
#include "core/support/ManualExecutor.h"
#include "support/FakeAccessibilityTrust.h"
#include "support/QtTestRegistry.h"
#include "tandle/system/AccessibilityAccess.h"

#include <QTest>

using namespace tandle;

// Test data columns hold their values as QVariant, which needs the enum registered as a metatype.
Q_DECLARE_METATYPE(tandle::OnboardingStep)

class OnboardingFlowTest : public QObject {
    Q_OBJECT

    struct Fixture {
        test::FakeAccessibilityTrust trust;
        ManualExecutor executor;
        AccessibilityAccess accessibility{trust, executor};
        test::FakeScreenshotFolder folder;
        test::FakeScreenshotWatcher watcher;
        int dismissed = 0;
        // Declared last because its initialiser uses the members above: the monitor, both fakes
        // through services(), and the counter. Members are built in declaration order and
        // destroyed in reverse, so the flow also goes before everything it points to.
        OnboardingFlow flow{accessibility, services(), [this] { ++dismissed; }};

        OnboardingServices services() {
            OnboardingServices s;
            s.screenshotFolder = &folder;
            s.screenshotWatcher = &watcher;
            return s;
        }
        void go(const QString& moves) {
            // Any character other than ">" counts as Back.
            for (QChar m : moves)
                m == QLatin1Char('>') ? flow.primary() : flow.back();
        }
    };

private slots:
    void onlyRawValuesZeroToTwoAreSteps() {
        QCOMPARE(onboardingStepFromRawValue(0), std::optional(OnboardingStep::welcome));
        QCOMPARE(onboardingStepFromRawValue(1), std::optional(OnboardingStep::utilities));
        QCOMPARE(onboardingStepFromRawValue(2), std::optional(OnboardingStep::permissions));
        // The nearest values outside the range, -1 and 3, give no step at all; they are not
        // clamped to the first or last page.
        QCOMPARE(onboardingStepFromRawValue(-1), std::nullopt);
        QCOMPARE(onboardingStepFromRawValue(3), std::nullopt);
    }

    // ">" is Continue / Get Started, "<" is Back.
    void movesWalkThePagesInOrder_data() {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<OnboardingStep>("step");
        QTest::addColumn<bool>("showsBack");
        QTest::addColumn<QString>("primary");
        QTest::newRow("start") << "" << OnboardingStep::welcome << false << "Continue";
        QTest::newRow("continue") << ">" << OnboardingStep::utilities << true << "Continue";
        QTest::newRow("continue twice")
            << ">>" << OnboardingStep::permissions << true << "Get Started";
        QTest::newRow("back from utilities")
            << "><" << OnboardingStep::welcome << false << "Continue";
        QTest::newRow("back from permissions")
            << ">><" << OnboardingStep::utilities << true << "Continue";
        QTest::newRow("back on the first page stays")
            << "<<" << OnboardingStep::welcome << false << "Continue";
    }
    void movesWalkThePagesInOrder() {
        QFETCH(QString, moves);
        QFETCH(OnboardingStep, step);
        QFETCH(bool, showsBack);
        QFETCH(QString, primary);
        Fixture f;
        f.go(moves);
        QCOMPARE(f.flow.currentStep.get(), step);
        QCOMPARE(f.flow.showsBack(), showsBack);
        QCOMPARE(f.flow.primaryTitle(), primary);
        // Reaching the last page is not finishing: ">>" must leave the count at 0.
        QCOMPARE(f.dismissed, 0);
    }

    void getStartedOnTheLastPageFinishesOnce() {
        Fixture f;
        f.go(">>");
        QCOMPARE(f.dismissed, 0);
        f.go(">");
        QCOMPARE(f.dismissed, 1);
        // The third move calls the callback and leaves the step where it was, as there is no page
        // after permissions.
        QCOMPARE(f.flow.currentStep.get(), OnboardingStep::permissions);
    }

    void restartGoesToTheFirstPageAndAsksBothPermissionsAgain() {
        Fixture f;
        f.go(">>");
        // Taken as a baseline, since trust may already have been asked while the fixture was built
        // or the pages were walked.
        const int checks = f.trust.checks;
        f.trust.trusted = true;
        f.flow.restart();
        QCOMPARE(f.flow.currentStep.get(), OnboardingStep::welcome);
        QCOMPARE(f.folder.restores, 1);
        QCOMPARE(f.trust.checks, checks + 1);
        QVERIFY(f.flow.accessibilityGranted());
    }

    void cancelledFolderChoiceLeavesEverythingAsItWas() {
        Fixture f;
        // The fake chooser refuses by default and leaves access unset, so an empty call list shows
        // that neither the watch nor the scan was begun.
        f.flow.chooseScreenshotFolder();
        QCOMPARE(f.folder.choices, 1);
        QVERIFY(f.watcher.calls.empty());
        QVERIFY(!f.flow.screenshotFolderGranted());
    }

    void grantedFolderStartsTheImport_data() {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("scan");
        // Either way the folder's screenshots are only marked seen, never imported in bulk.
        QTest::newRow("importer not ready") << false << "scanFolder(initial)";
        QTest::newRow("importer ready") << true << "scanFolder(initial)";
    }
    void grantedFolderStartsTheImport() {
        QFETCH(bool, ready);
        QFETCH(QString, scan);
        Fixture f;
        f.folder.chooserGrants = true;
        f.watcher.ready = ready;
        int changes = 0;
        auto c = f.flow.permissionsChanged.connect([&] { ++changes; });
        f.flow.chooseScreenshotFolder();
        // The whole list is compared, so the order counts: watch, scan, ready, then the query
        // results. The fake logs "ready" on each setReady(true), so the step is expected even
        // where the importer was ready before.
        const std::vector<std::string> expected{"startFolderWatch", scan.toStdString(), "ready",
                                                "ingest"};
        QCOMPARE(f.watcher.calls, expected);
        QVERIFY(f.flow.screenshotFolderGranted());
        // The fake publishes access inside chooseFolder() and then also returns true; the two
        // together must be reported as one change.
        QCOMPARE(changes, 1);
    }

    void grantAccessibilityExplainsAndNoticesTrustLater() {
        Fixture f;
        std::vector<std::string> logs;
        auto previous = Log::setSink([&](LogLevel, std::string_view category, std::string_view m) {
            if (category == "Accessibility")
                logs.emplace_back(m);
        });
        int changes = 0;
        auto c = f.flow.permissionsChanged.connect([&] { ++changes; });
        f.flow.grantAccessibility();
        QCOMPARE(logs.size(), std::size_t(1));
        QVERIFY(!f.flow.accessibilityGranted());
        f.trust.trusted = true;
        // Nothing announces the new trust, so only the monitor's own re-check, due within this
        // half second of executor time, can find it.
        f.executor.advance(0.5);
        QVERIFY(f.flow.accessibilityGranted());
        QVERIFY(changes >= 1);
        Log::setSink(previous);
    }

    void withoutFolderAccessTheFolderIsNeverGranted() {
        test::FakeAccessibilityTrust trust;
        ManualExecutor executor;
        AccessibilityAccess accessibility{trust, executor};
        // Empty services supply neither a folder nor a watcher; choosing and restarting must both
        // get by without them.
        OnboardingFlow flow{accessibility, {}, [] {}};
        flow.chooseScreenshotFolder();
        flow.restart();
        QVERIFY(!flow.screenshotFolderGranted());
    }
};

TANDLE_QTEST_GUILESS_MAIN(OnboardingFlowTest);
#include "OnboardingFlowTest.moc"
