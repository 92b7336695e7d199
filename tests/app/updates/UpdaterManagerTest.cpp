/*
 * Drives the update checker end to end: a fixture points it at a local HTTP server, keeps its
 * settings in a test store and records what it would have presented. Two clocks are at work. The
 * fixture's executor holds the main queue and simulated seconds, and moves on when a test calls
 * runMain, drain or advance, while the HTTP exchange and its timeout need the real Qt event loop,
 * which qWaitFor and the QTRY macros spin. The last tests cover the alert that puts an outcome
 * into words and shows it.
 */
#include "tandle/shell/UpdaterManager.h"
#include "FeedServer.h"
#include "support/QtTestRegistry.h"
#include "support/SettingsFixture.h"
#include "tandle/shell/UpdateFeedAlert.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

using namespace tandle;
using Kind = UpdateCheckOutcome::Kind;

namespace {
// Builds a complete, valid feed for the given version. Starting from a QByteArray makes each + a
// concatenation instead of pointer arithmetic on literals. The notes mix ASCII, Chinese and an
// emoji to exercise UTF-8.
QByteArray feed(const char* version) {
    return QByteArray("{\"version\": \"") + version +
           "\", \"url\": \"https://example.org/tandle\", \"notes\": \"Faster search. 更快的搜索 "
           "🚀\"}";
}
// Each of these five bodies has exactly one unacceptable member and is otherwise fine, so the
// failure message has to name that member.
constexpr const char* noVersion = "{\"url\": \"https://example.org\"}";
constexpr const char* lettersInVersion = "{\"version\": \"1.x\", \"url\": \"https://example.org\"}";
constexpr const char* numberVersion = "{\"version\": 2, \"url\": \"https://example.org\"}";
constexpr const char* fileUrl = "{\"version\": \"9.0\", \"url\": \"file:///etc/passwd\"}";
constexpr const char* numberNotes =
    "{\"version\": \"9.0\", \"url\": \"https://e.org\", \"notes\": 3}";
constexpr const char* padding = "\"padding\": \"";
} // namespace

class UpdaterManagerTest : public QObject {
    Q_OBJECT

    struct Presented {
        UpdateCheckOutcome outcome;
        bool userInitiated;
    };

    // The updater of version 0.1.0 against a feed server on 127.0.0.1; what it presents is
    // recorded instead of shown.
    struct Fixture : test::SettingsFixture {
        test::FeedServer server;
        std::vector<Presented> presented;

        // An empty optional means the fixture's own server. A QUrl that is present but empty is
        // passed on as it is, which is how a test asks for an updater without a feed.
        std::unique_ptr<UpdaterManager> make(std::optional<QUrl> feed = std::nullopt,
                                             int timeoutMilliseconds = 15000) {
            UpdaterManager::Options options;
            options.feed = feed.value_or(server.url());
            options.currentVersion = QStringLiteral("0.1.0");
            options.timeoutMilliseconds = timeoutMilliseconds;
            // The callback captures this fixture, so the fixture must outlive the updater. The
            // tests declare the fixture first, and locals are destroyed in reverse order.
            return std::make_unique<UpdaterManager>(*defaults, executor, options,
                                                    [this](const UpdateCheckOutcome& o, bool user) {
                                                        presented.push_back({o, user});
                                                    });
        }

        // One user-initiated check, run to its end.
        UpdateCheckOutcome check(UpdaterManager& updater) {
            // canCheckForUpdates becomes true once the main queue has run, so let the new updater
            // settle before asking for a check.
            executor.runMain();
            updater.checkForUpdates();
            // Waiting spins the event loop that serves both the updater's request and the server's
            // answer. The 5 seconds are shorter than the default timeout of 15, so a hanging check
            // ends here first. QVERIFY cannot be used because it returns without a value, so
            // qFatal stops the run.
            if (!QTest::qWaitFor([&] { return !updater.isChecking(); }, 5000))
                qFatal("the check did not finish");
            // Lets work queued on the main queue at the end of the check run before the outcome is
            // read.
            executor.runMain();
            return updater.lastOutcome.get().value_or(UpdateCheckOutcome{});
        }
    };

private slots:
    void newerVersionIsOfferedWithItsPageAndNotes() {
        Fixture f;
        f.server.answer(200, feed("0.2.0"));
        auto updater = f.make();
        const auto outcome = f.check(*updater);
        QCOMPARE(outcome.kind, Kind::updateAvailable);
        QCOMPARE(outcome.release->version, QStringLiteral("0.2.0"));
        QCOMPARE(outcome.release->url, QUrl(QStringLiteral("https://example.org/tandle")));
        QCOMPARE(outcome.release->notes, QStringLiteral("Faster search. 更快的搜索 🚀"));
        QCOMPARE(f.presented.size(), std::size_t(1));
        QVERIFY(f.presented[0].userInitiated);
        QVERIFY(f.server.lastRequest.startsWith("GET /feed.json "));
        // The request carries the version given in the options, not one built into the test.
        QVERIFY(f.server.lastRequest.contains("Tandle/0.1.0"));
    }

    void sameOrOlderVersionIsUpToDate_data() {
        QTest::addColumn<QByteArray>("version");
        QTest::newRow("same") << QByteArray("0.1.0");
        // The missing third part counts as zero, so 0.1 equals the current 0.1.0 and is no update.
        QTest::newRow("same, shorter") << QByteArray("0.1");
        QTest::newRow("older") << QByteArray("0.0.9");
    }
    void sameOrOlderVersionIsUpToDate() {
        QFETCH(QByteArray, version);
        Fixture f;
        f.server.answer(200, feed(version.constData()));
        auto updater = f.make();
        QCOMPARE(f.check(*updater).kind, Kind::upToDate);
        QCOMPARE(f.presented.size(), std::size_t(1));
        QCOMPARE(f.presented[0].outcome.kind, Kind::upToDate);
    }

    void malformedOrRefusedFeedFailsWithItsReason_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>moved</html>") << "not valid JSON";
        // An empty body with status 200 takes the same path as broken JSON rather than counting as
        // "no update".
        QTest::newRow("empty") << 200 << QByteArray() << "not valid JSON";
        QTest::newRow("array") << 200 << QByteArray("[1,2]") << "not a JSON object";
        QTest::newRow("no version") << 200 << QByteArray(noVersion) << "\"version\"";
        QTest::newRow("letters in version") << 200 << QByteArray(lettersInVersion) << "\"version\"";
        QTest::newRow("version a number") << 200 << QByteArray(numberVersion) << "\"version\"";
        QTest::newRow("file url") << 200 << QByteArray(fileUrl) << "\"url\"";
        QTest::newRow("notes not text") << 200 << QByteArray(numberNotes) << "\"notes\"";
        // The body of this row and the next is a valid feed with a newer version, so the status
        // alone has to cause the failure.
        QTest::newRow("not found") << 404 << feed("9.0") << "HTTP status 404";
        QTest::newRow("server error") << 500 << feed("9.0") << "HTTP status 500";
    }
    void malformedOrRefusedFeedFailsWithItsReason() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        Fixture f;
        f.server.answer(status, body);
        auto updater = f.make();
        const auto outcome = f.check(*updater);
        QCOMPARE(outcome.kind, Kind::failed);
        QVERIFY2(outcome.message.contains(reason), qPrintable(outcome.message));
        QCOMPARE(f.presented.size(), std::size_t(1));
        QVERIFY(updater->canCheckForUpdates.get()); // a failure leaves the next check possible
    }

    void answerLargerThanTheCapIsCutOff_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("announced length") << true;
        // Without a Content-Length the size cannot be known in advance, so the cap has to hold on
        // the bytes actually received.
        QTest::newRow("unannounced length") << false;
    }
    void answerLargerThanTheCapIsCutOff() {
        QFETCH(bool, announced);
        Fixture f;
        QByteArray body = feed("9.0");
        // Inserting at index 1, just after the opening brace, keeps the JSON valid: {"padding":
        // "xxx…","version": "9.0", …}. The x's alone fill the cap, so the whole body exceeds it,
        // and nothing but its size can make this newer version fail.
        body.insert(1, padding + QByteArray(UpdateFeed::maximumBytes, 'x') + "\",");
        f.server.answer(200, body, announced);
        auto updater = f.make();
        const auto outcome = f.check(*updater);
        QCOMPARE(outcome.kind, Kind::failed);
        QVERIFY2(outcome.message.contains("larger than 64 KiB"), qPrintable(outcome.message));
    }

    void unreachableFeedFails() {
        Fixture f;
        auto updater = f.make(test::FeedServer::closedAddress());
        const auto outcome = f.check(*updater);
        QCOMPARE(outcome.kind, Kind::failed);
        QVERIFY2(outcome.message.startsWith("The update feed could not be reached"),
                 qPrintable(outcome.message));
        QVERIFY(updater->canCheckForUpdates.get());
    }

    void silentFeedTimesOut() {
        Fixture f;
        f.server.stayQuiet();
        // 300 milliseconds keeps the test short, and the message must show it as 0.3 seconds.
        auto updater = f.make(std::nullopt, 300);
        const auto outcome = f.check(*updater);
        QCOMPARE(outcome.kind, Kind::failed);
        QVERIFY2(outcome.message.contains("did not answer within 0.3 seconds"),
                 qPrintable(outcome.message));
    }

    void canCheckReachesTheViewsAfterTheMainQueueTurnsAndIsFalseDuringACheck() {
        Fixture f;
        f.server.stayQuiet();
        auto updater = f.make(std::nullopt, 400);
        // The value starts false even with a usable feed; the next turn of the main queue
        // publishes the real one.
        QVERIFY(!updater->canCheckForUpdates.get());
        f.executor.runMain();
        QVERIFY(updater->canCheckForUpdates.get());

        updater->checkForUpdates();
        // The change to false also travels through the main queue, so it can be seen after this
        // turn. The silent server keeps the check open for up to 400 milliseconds, which leaves
        // time to look at this state.
        f.executor.runMain();
        QVERIFY(!updater->canCheckForUpdates.get());
        QVERIFY(!updater->menuEntry().enabled);
        updater->checkForUpdates(); // a second check while one runs starts nothing
        // Waits for the first request to arrive. The count is compared again after the check has
        // timed out, so a late request from the second call would be noticed.
        QTRY_COMPARE(f.server.requests, 1);
        QTRY_VERIFY(!updater->isChecking());
        f.executor.runMain();
        QVERIFY(updater->canCheckForUpdates.get());
        QCOMPARE(f.server.requests, 1);
    }

    void withoutAFeedNothingCanBeCheckedAndTheMenuSaysSo_data() {
        QTest::addColumn<QUrl>("feed");
        QTest::newRow("none") << QUrl();
        // The scheme is acceptable but there is no host to ask, so this counts as having no feed.
        QTest::newRow("no host") << QUrl(QStringLiteral("https://"));
        QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://example.org/feed.json"));
    }
    void withoutAFeedNothingCanBeCheckedAndTheMenuSaysSo() {
        QFETCH(QUrl, feed);
        Fixture f;
        auto updater = f.make(feed);
        f.executor.drain();
        // Two simulated days pass both the first automatic check after a minute and the daily one
        // after it; neither may start without a feed.
        f.executor.advance(2 * 24 * 60 * 60);
        QVERIFY(!updater->canCheckForUpdates.get());
        updater->checkForUpdates();
        QVERIFY(!updater->isChecking());
        QVERIFY(f.presented.empty());
        const auto entry = updater->menuEntry();
        QVERIFY(!entry.enabled);
        QCOMPARE(entry.title, QStringLiteral("Check for Updates… (not available in this build)"));
    }

    void menuEntryIsEnabledWithAFeed() {
        Fixture f;
        auto updater = f.make();
        f.executor.runMain();
        QCOMPARE(updater->menuEntry().title, QStringLiteral("Check for Updates…"));
        QVERIFY(updater->menuEntry().enabled);
    }

    void automaticChecksRunAMinuteAfterStartThenDailyAndSpeakOnlyOfNews() {
        Fixture f;
        f.server.answer(200, feed("0.1.0"));
        auto updater = f.make();
        QVERIFY(updater->automaticallyChecksForUpdates.get());
        // One simulated second short of the minute; the next advance(1) reaches 60 and starts the
        // check at once.
        f.executor.advance(59);
        QVERIFY(!updater->isChecking());
        f.executor.advance(1);
        QVERIFY(updater->isChecking());
        // Simulated time does not move the network, so the reply is awaited in real time.
        QTRY_VERIFY(!updater->isChecking());
        QCOMPARE(updater->lastOutcome.get()->kind, Kind::upToDate);
        QVERIFY(f.presented.empty()); // nothing new: the automatic check stays quiet

        // The answer has to be replaced before the clock moves, because the next check starts
        // inside advance. 0.3 has two parts and still ranks above 0.1.0.
        f.server.answer(200, feed("0.3"));
        f.executor.advance(24 * 60 * 60);
        QVERIFY(updater->isChecking());
        QTRY_VERIFY(!updater->isChecking());
        QCOMPARE(f.presented.size(), std::size_t(1));
        QCOMPARE(f.presented[0].outcome.kind, Kind::updateAvailable);
        QVERIFY(!f.presented[0].userInitiated);
    }

    void turningAutomaticChecksOffStopsThemAndIsRemembered() {
        Fixture f;
        f.server.answer(200, feed("0.2"));
        {
            // The inner scope destroys this updater before the next one is built on the same
            // settings, so the switch can be remembered through the stored value alone.
            auto updater = f.make();
            updater->setAutomaticallyChecksForUpdates(false);
            // Three days would cover the first check and several daily ones.
            f.executor.advance(3 * 24 * 60 * 60);
            QCOMPARE(f.server.requests, 0);
        }
        auto again = f.make();
        QVERIFY(!again->automaticallyChecksForUpdates.get());
        f.executor.advance(3 * 24 * 60 * 60);
        QCOMPARE(f.server.requests, 0);
        again->setAutomaticallyChecksForUpdates(true);
        // Switching on again schedules a check a minute later, without a new updater. That check
        // is still running when the test ends; the updater goes first, then the server and
        // settings it uses.
        f.executor.advance(60);
        QVERIFY(again->isChecking());
    }

    void alertTextsTellWhatTheCheckFound() {
        UpdateCheckOutcome newer{
            Kind::updateAvailable, UpdateRelease{"0.2.0", QUrl("https://e.org"), "Notes"}, {}};
        auto t = UpdateFeedAlert::texts(newer, "0.1.0");
        QCOMPARE(t.body, QStringLiteral("Tandle 0.2.0 is now available—you have 0.1.0. Would you "
                                        "like to download it now?"));
        QCOMPARE(t.details, QStringLiteral("Notes"));
        QVERIFY(t.offersDownload);
        // A failure has no release, so its message goes to the details and there is nothing to
        // download.
        UpdateCheckOutcome failed{Kind::failed, std::nullopt, "The update feed answered with X"};
        t = UpdateFeedAlert::texts(failed, "0.1.0");
        QCOMPARE(t.title, QStringLiteral("Update Error!"));
        QCOMPARE(t.details, failed.message);
        QVERIFY(!t.offersDownload);
    }

    void alertShowsTheNewestOutcomeWithoutBlocking() {
        auto present = UpdateFeedAlert::presenter("0.1.0");
        present({Kind::failed, std::nullopt, "The update feed answered with HTTP status 500."},
                true);
        // QPointer turns null when its box is deleted, which lets the end of the test see the
        // first box go. That this line is reached while the box is visible shows that presenting
        // does not wait for the user.
        QPointer<QMessageBox> first = UpdateFeedAlert::current();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->detailedText(),
                 QStringLiteral("The update feed answered with HTTP status 500."));
        present({Kind::updateAvailable,
                 UpdateRelease{"0.2.0", QUrl("https://e.org"), "<b>not markup</b>"},
                 {}},
                false);
        QMessageBox* second = UpdateFeedAlert::current();
        QVERIFY(second != first.data());
        // The notes come from the feed, so with plain text a string such as "<b>not markup</b>" is
        // shown letter for letter.
        QCOMPARE(second->textFormat(), Qt::PlainText);
        QStringList buttons;
        for (QAbstractButton* b : second->buttons())
            buttons << b->text();
        QVERIFY2(buttons.contains("Download…") && buttons.contains("Later"),
                 qPrintable(buttons.join('|')));
        // Retries while the event loop runs, so a deferred deletion passes as well as an immediate
        // one.
        QTRY_VERIFY(!first); // the older one is gone
        second->close();
    }
};

TANDLE_QTEST_MAIN(UpdaterManagerTest);
#include "UpdaterManagerTest.moc"
