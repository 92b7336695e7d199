/*
 * Drives AccessibilityAccess with a fake trust answer and hand-moved time, and checks when the
 * answer is published and when the poll runs. Each test builds a Fixture, makes the object from
 * it, flips trust.trusted and then moves the executor on. The poll waits for trust to arrive and
 * ends once it is seen; a later loss shows only when something asks again.
 */
#include "tandle/system/AccessibilityAccess.h"
#include "core/support/Log.h"
#include "core/support/ManualExecutor.h"
#include "support/FakeAccessibilityTrust.h"
#include "support/QtTestRegistry.h"

#include <QTest>

using namespace tandle;

class AccessibilityAccessTest : public QObject {
    Q_OBJECT

    struct Fixture {
        test::FakeAccessibilityTrust trust;
        ManualExecutor executor;
        int published = 0;
        std::vector<std::string> logs;
        // The sink writes into logs through this, so it is declared after logs and taken out in
        // the destructor, before the members go.
        Log::Sink previousSink =
            Log::setSink([this](LogLevel, std::string_view category, std::string_view message) {
                if (category == "Accessibility")
                    logs.emplace_back(message);
            });
        ~Fixture() { Log::setSink(previousSink); }

        std::unique_ptr<AccessibilityAccess> make() {
            auto access = std::make_unique<AccessibilityAccess>(trust, executor);
            // Connected after construction, so published leaves out anything the constructor
            // itself settles.
            connection = access->isGranted.changed.connect([this](bool) { ++published; });
            return access;
        }
        Connection connection;
    };

private slots:
    void untrustedStartPollsAndNoticesTrustWithinHalfASecond() {
        Fixture f;
        auto access = f.make();
        QVERIFY(!access->isGranted.get());
        QVERIFY(access->isPolling());
        f.executor.advance(0.5);
        f.executor.advance(0.5);
        QCOMPARE(f.published, 0); // an unchanged answer is not published

        f.trust.trusted = true;
        f.executor.advance(0.5);
        QVERIFY(access->isGranted.get());
        QCOMPARE(f.published, 1);
        QVERIFY(!access->isPolling());
        // Five seconds would hold ten half-second polls, so an unchanged count shows that the
        // checking stopped, not just the publishing.
        const int checks = f.trust.checks;
        f.executor.advance(5);
        QCOMPARE(f.trust.checks, checks);
    }

    void trustedStartNeitherPollsNorExplains() {
        Fixture f;
        f.trust.trusted = true;
        auto access = f.make();
        QVERIFY(access->isGranted.get());
        QVERIFY(!access->isPolling());
        access->requestAccess(false);
        QVERIFY(f.logs.empty());
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(0));
    }

    void lostTrustIsNoticedOnlyWhenAskedAndDoesNotRestartThePoll() {
        Fixture f;
        f.trust.trusted = true;
        auto access = f.make();
        f.trust.trusted = false;
        // A trusted start has no poll, so the stale true survives these two seconds until
        // applicationDidBecomeActive() checks.
        f.executor.advance(2);
        QVERIFY(access->isGranted.get());
        access->applicationDidBecomeActive();
        QVERIFY(!access->isGranted.get());
        QVERIFY(!access->isPolling());

        access->requestAccess(false); // a request starts it again, and explains
        QVERIFY(access->isPolling());
        QCOMPARE(f.logs.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(f.logs[0]), AccessibilityAccess::settingsExplanation());
    }

    void requestAccessPublishesEvenAnUnchangedAnswer() {
        Fixture f;
        auto access = f.make();
        access->requestAccess(true);
        // The answer is still false, which a poll keeps quiet about; a request publishes it all
        // the same.
        QCOMPARE(f.published, 1);
        QVERIFY(f.logs.empty()); // with a prompt asked for, no settings page
        QVERIFY(access->isPolling());
        QCOMPARE(f.executor.pendingDelayed(), std::size_t(1)); // still one poll
    }

    void aViewMayOverrideTheAnswerUntilTheNextCheck() {
        Fixture f;
        auto access = f.make();
        access->isGranted.set(true);
        f.executor.advance(0.5);
        QVERIFY(!access->isGranted.get());
    }
};

TANDLE_QTEST_GUILESS_MAIN(AccessibilityAccessTest);
#include "AccessibilityAccessTest.moc"
