/*
 * Checks a link preview cache that looks in memory, then in a disk folder, and then asks the
 * network. The tests use a real temporary folder but drive time, queued work and network answers
 * by hand. The usual path is a call to fetch, an answer given through the fake fetcher, and a look
 * at the outcome with cachedMetadata, isInFlight and the tick count. Disk writes and job deadlines
 * wait in the executor, so a saved file can be looked for only after drain, and a deadline is
 * reached only through advance.
 */
#include "tandle/links/WebMetadataCache.h"
#include "support/QtTestRegistry.h"

#include "core/support/ManualExecutor.h"
#include "tandle/links/WebMetadataDiskCache.h"
#include "tests/support/FakeLinkFetcher.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QtTest>

#include <memory>

using namespace tandle;

namespace {

const QString articleLink = QStringLiteral("https://example.com/article");

QImage greenImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

// The resolved address differs from the links the tests ask for, so a record that took its url
// from the answer instead of the request would be noticed. An image that is not wanted is a null
// QImage.
FetchedLinkMetadata page(const QString& title, bool icon = false, bool image = false) {
    return {title, QStringLiteral("https://example.com/resolved"),
            icon ? greenImage(128, 128) : QImage(), image ? greenImage(1200, 600) : QImage()};
}

// The kind decides how long a failure is remembered: a definite one is saved to disk like a
// fetched page, while a passing one stays in memory for one hour.
LinkFetchFailure definite() {
    return {LinkFetchFailure::Kind::definite,
            QStringLiteral("A server with the specified hostname could not be found.")};
}
LinkFetchFailure passing() {
    return {LinkFetchFailure::Kind::passing, QStringLiteral("The network connection was lost.")};
}

// A cache over a real preview folder, a fake network and a manual clock and executor.
struct WebMetadataCacheFixture {
    test::TempDir temp;
    QString folder = QString::fromStdString((temp / "tandle" / "web_cache").string());
    FakeClock clock{Date{1'700'000'000.0}};
    ManualExecutor executor{&clock};
    test::FakeLinkFetcher fetcher;
    // Members are built in declared order and make() uses the folder, clock, executor and fetcher,
    // so this must stay below them. Destruction runs the other way and ends the cache before the
    // objects it was given.
    std::unique_ptr<WebMetadataCache> cache = make();
    int ticks = 0;
    // Listens to the cache built just above. A cache put in its place later with make() has its
    // own updateTick and is not counted in ticks.
    Connection tickCounter = cache->updateTick.changed.connect([this](int) { ++ticks; });

    std::unique_ptr<WebMetadataCache> make() {
        return std::make_unique<WebMetadataCache>(
            WebMetadataCache::Options{executor, clock, fetcher, folder});
    }
    // A record saved on disk `age` seconds ago, as an earlier run would have left it.
    void saveOnDisk(const QString& url, double age, const QString& title = QStringLiteral("Old")) {
        // The record goes straight to the folder without passing through the cache, so memory
        // stays empty. A negative age dates it in the future: -3600 gives the clock's time plus
        // one hour.
        WebMetadata old{title, QStringLiteral("example.com"), url, greenImage(64, 64), {}, true};
        WebMetadataDiskCache::saveToDisk(old, WebMetadataDiskCache::diskKey(url), folder,
                                         clock.now().addingSeconds(-age));
    }
    bool onDisk(const QString& url) const {
        return QFile::exists(
            WebMetadataDiskCache::recordPath(folder, WebMetadataDiskCache::diskKey(url)));
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot with the same name without that ending, so the two must be renamed together.
class WebMetadataCacheTest : public QObject {
    Q_OBJECT

private slots:
    void twoFetchesInARowStartOneNetworkFetch() {
        WebMetadataCacheFixture f;
        f.cache->fetch(articleLink, false);
        f.cache->fetch(articleLink, false);
        // Nothing has been answered yet, so the first request is still running when the second
        // call comes. A single entry here shows that the link was not sent out again.
        QCOMPARE(f.fetcher.requested, QStringList{articleLink});
        QVERIFY(f.cache->isInFlight(articleLink));
        QVERIFY(!f.cache->cachedMetadata(articleLink));
    }

    void successIsKeptInMemoryAndSavedToDisk() {
        WebMetadataCacheFixture f;
        f.cache->fetch(articleLink, false);
        // This has to come before the answer, because the line is logged while the answer is
        // handled. Qt Test also fails the test if the expected message never appears.
        QTest::ignoreMessage(QtInfoMsg, "Link preview fetched (title: yes, icon: yes, image: yes)");
        QVERIFY(f.fetcher.answer(articleLink, page(QStringLiteral("Title"), true, true)));
        QVERIFY(!f.cache->isInFlight(articleLink));
        QCOMPARE(f.ticks, 1);
        const auto record = f.cache->cachedMetadata(articleLink);
        QVERIFY(record);
        QCOMPARE(record->title, std::optional<QString>(QStringLiteral("Title")));
        QCOMPARE(record->domain, QStringLiteral("example.com"));
        QCOMPARE(record->url, articleLink);
        QVERIFY(record->isValidWebsite);
        // The icon counts 128 × 128 × 4 = 65,536. The image has 1200 × 600 = 720,000 pixels and
        // counts 8 for each, which gives 5,760,000. The eviction test further down depends on
        // these sizes.
        QCOMPARE(WebMetadataCache::cost(*record), 65'536 + 5'760'000);

        // Memory is filled as soon as the answer arrives, but the save is queued on the executor,
        // so no file may exist until drain has run it.
        QVERIFY(!f.onDisk(articleLink));
        f.executor.drain();
        QVERIFY(f.onDisk(articleLink));
        // Served from memory from now on: no disk read, no network.
        f.cache->fetch(articleLink, false);
        QCOMPARE(f.fetcher.requested.size(), 1);
    }

    void pageWithoutTitleOrImagesIsLoggedSoAndCostsNothing() {
        WebMetadataCacheFixture f;
        f.cache->fetch(articleLink, false);
        QTest::ignoreMessage(QtInfoMsg, "Link preview fetched (title: no, icon: no, image: no)");
        f.fetcher.answer(articleLink, FetchedLinkMetadata{});
        const auto record = f.cache->cachedMetadata(articleLink);
        // An empty answer is still a success and leaves a record. As its cost is 0, records like
        // this are bounded by the count limit and not by the cost limit.
        QVERIFY(record && !record->title);
        QCOMPARE(WebMetadataCache::cost(*record), 0);
    }

    void linkWithoutHostTakesTheResolvedHost() {
        WebMetadataCacheFixture f;
        // With a single slash after the scheme, the address has a path but no host, so the domain
        // has to come from the address the page resolved to.
        const QString hostless = QStringLiteral("https:/path/only");
        f.cache->fetch(hostless, false);
        f.fetcher.answer(hostless, page(QStringLiteral("T")));
        QCOMPARE(f.cache->cachedMetadata(hostless)->domain, QStringLiteral("example.com"));
    }

    void freshDiskRecordIsServedWithoutNetwork() {
        WebMetadataCacheFixture f;
        f.saveOnDisk(articleLink, 60);
        f.cache->fetch(articleLink, false);
        // There is no drain before these checks: fetch reads the disk and fills memory within the
        // call itself.
        QVERIFY(f.fetcher.requested.isEmpty());
        QVERIFY(!f.cache->isInFlight(articleLink));
        QCOMPARE(f.ticks, 1);
        const auto record = f.cache->cachedMetadata(articleLink);
        QCOMPARE(record->title, std::optional<QString>(QStringLiteral("Old")));
        QCOMPARE(record->icon.size(), QSize(64, 64));
    }

    void freshness_data() {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("just saved") << 0.0 << true;
        QTest::newRow("a second short of seven days") << 604'799.0 << true;
        // Seven days are 7 × 86,400 = 604,800 seconds, and a record of exactly that age is already
        // stale.
        QTest::newRow("exactly seven days") << 604'800.0 << false;
        QTest::newRow("older") << 700'000.0 << false;
        // A record can be dated ahead when the clock has been set back. Up to 86,400 seconds are
        // accepted; beyond that it counts as stale, or it would stay fresh until the clock caught
        // up with it and a week more.
        QTest::newRow("an hour ahead") << -3600.0 << true;
        QTest::newRow("exactly a day ahead") << -86'400.0 << true;
        QTest::newRow("more than a day ahead") << -86'401.0 << false;
    }
    void freshness() {
        QFETCH(double, age);
        QFETCH(bool, fresh);
        QCOMPARE(WebMetadataCache::isFresh(1'700'000'000.0 - age, 1'700'000'000.0), fresh);

        // The same edge through the whole fetch: a stale record is shown and refreshed.
        WebMetadataCacheFixture f;
        f.saveOnDisk(articleLink, age);
        f.cache->fetch(articleLink, false);
        QVERIFY(f.cache->cachedMetadata(articleLink));
        QCOMPARE(f.cache->isInFlight(articleLink), !fresh);
        QCOMPARE(f.fetcher.requested.size(), fresh ? 0 : 1);
    }

    void staleRecordIsReplacedBySuccessfulRefresh() {
        WebMetadataCacheFixture f;
        f.saveOnDisk(articleLink, 700'000);
        f.cache->fetch(articleLink, false);
        f.fetcher.answer(articleLink, page(QStringLiteral("New")));
        QCOMPARE(f.cache->cachedMetadata(articleLink)->title,
                 std::optional<QString>(QStringLiteral("New")));
        // One tick for showing the old record from disk, and one for the new record that replaced
        // it.
        QCOMPARE(f.ticks, 2);
    }

    void failedRefreshKeepsTheStaleRecordInMemoryAndOnDisk() {
        WebMetadataCacheFixture f;
        f.saveOnDisk(articleLink, 700'000);
        const QString path =
            WebMetadataDiskCache::recordPath(f.folder, WebMetadataDiskCache::diskKey(articleLink));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes are kept to show that a failed refresh does not even rewrite the date. With a
        // new date the old record would pass as fresh for another week.
        const QByteArray before = file.readAll();
        file.close();
        f.cache->fetch(articleLink, false);
        QTest::ignoreMessage(QtInfoMsg, "Link preview failed: A server with the specified "
                                        "hostname could not be found.");
        f.fetcher.answer(articleLink, definite());
        f.executor.drain();
        QCOMPARE(f.cache->cachedMetadata(articleLink)->title,
                 std::optional<QString>(QStringLiteral("Old")));
        // This tick came from loading the stale record. The failure changes nothing that is shown,
        // so it adds none.
        QCOMPARE(f.ticks, 1);
        QVERIFY(!f.cache->isInFlight(articleLink));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void definiteFailureIsRememberedOnDisk_data() {
        QTest::addColumn<bool>("nakedDomain");
        QTest::addColumn<bool>("validWebsite");
        QTest::newRow("full link still a website") << false << true;
        QTest::newRow("bare domain is no website") << true << false;
    }
    void definiteFailureIsRememberedOnDisk() {
        QFETCH(bool, nakedDomain);
        QFETCH(bool, validWebsite);
        WebMetadataCacheFixture f;
        // The flag matters once the fetch fails: with false the blank record is still marked a
        // valid website, with true it is not.
        f.cache->fetch(articleLink, nakedDomain);
        f.fetcher.answer(articleLink, definite());
        const auto record = f.cache->cachedMetadata(articleLink);
        QVERIFY(record && !record->title && record->icon.isNull() && record->image.isNull());
        QCOMPARE(record->isValidWebsite, validWebsite);
        QCOMPARE(record->domain, QStringLiteral("example.com"));
        f.executor.drain();
        QVERIFY(f.onDisk(articleLink));

        // A later run finds it on disk and does not ask the network for a week.
        f.cache = f.make();
        f.cache->fetch(articleLink, nakedDomain);
        // The new cache starts with empty memory but shares the folder and the fetcher. The one
        // request is the first cache's; a second would make this 2.
        QCOMPARE(f.fetcher.requested.size(), 1);
        QCOMPARE(f.cache->cachedMetadata(articleLink)->isValidWebsite, validWebsite);
    }

    void passingFailureStaysInMemoryForAnHourOnly() {
        WebMetadataCacheFixture f;
        f.cache->fetch(articleLink, true);
        f.fetcher.answer(articleLink, passing());
        f.executor.drain();
        QVERIFY(!f.onDisk(articleLink));
        QCOMPARE(f.cache->cachedMetadata(articleLink)->isValidWebsite, false);

        // 3,599 seconds leave the failure in force, and one more makes 3,600, at which it has
        // expired. From then on cachedMetadata returns nothing, even before another fetch, and
        // that fetch goes to the network because no file was saved.
        f.clock.advance(3599);
        f.cache->fetch(articleLink, true);
        QCOMPARE(f.fetcher.requested.size(), 1);
        f.clock.advance(1);
        QVERIFY(!f.cache->cachedMetadata(articleLink));
        f.cache->fetch(articleLink, true);
        QCOMPARE(f.fetcher.requested.size(), 2);
        f.fetcher.answer(articleLink, page(QStringLiteral("Back online")));
        QCOMPARE(f.cache->cachedMetadata(articleLink)->title,
                 std::optional<QString>(QStringLiteral("Back online")));
    }

    void jobDeadlineEndsAFetchThatNeverAnswers() {
        WebMetadataCacheFixture f;
        f.cache->fetch(articleLink, false);
        // The deadline is 20 seconds after the fetch: at 19 the job still runs, and at 19 + 1 it
        // has ended.
        f.executor.advance(19);
        QVERIFY(f.cache->isInFlight(articleLink));
        f.executor.advance(1);
        QVERIFY(!f.cache->isInFlight(articleLink));
        // Reaching the deadline must also cancel the request, or it would go on running in the
        // fetcher. The outcome is that of a passing failure: a blank record in memory and no file.
        QCOMPARE(f.fetcher.cancelled.size(), std::size_t(1));
        QCOMPARE(f.fetcher.running(), std::size_t(0));
        const auto record = f.cache->cachedMetadata(articleLink);
        QVERIFY(record && !record->title);
        f.executor.drain();
        QVERIFY(!f.onDisk(articleLink));
    }

    void deadlineOfAFinishedJobDoesNothing() {
        WebMetadataCacheFixture f;
        f.cache->fetch(articleLink, false);
        f.fetcher.answer(articleLink, page(QStringLiteral("Quick")));
        // Memory is cleared while the save is still queued. The later fetch finds the record on
        // disk, so the save does not depend on the copy in memory.
        f.cache->clearMemoryCache();
        f.executor.drain();
        f.cache->fetch(articleLink, false); // from disk
        // This passes the 20 second deadline of the job that was answered. If that deadline still
        // acted, it could cancel a request or put a blank record in place of this one.
        f.executor.advance(30);
        QVERIFY(f.fetcher.cancelled.empty());
        QCOMPARE(f.cache->cachedMetadata(articleLink)->title,
                 std::optional<QString>(QStringLiteral("Quick")));
    }

    void clearingMemoryRedrawsAndRestoresFromDisk() {
        WebMetadataCacheFixture f;
        f.cache->fetch(articleLink, false);
        f.fetcher.answer(articleLink, page(QStringLiteral("Kept"), true, true));
        f.executor.drain();
        f.cache->clearMemoryCache();
        // The answer gave the first tick and clearing gave the second, which tells views to draw
        // again without the record.
        QCOMPARE(f.ticks, 2);
        QVERIFY(!f.cache->cachedMetadata(articleLink));
        f.cache->fetch(articleLink, false);
        QCOMPARE(f.fetcher.requested.size(), 1);
        const auto record = f.cache->cachedMetadata(articleLink);
        QCOMPARE(record->title, std::optional<QString>(QStringLiteral("Kept")));
        QCOMPARE(record->icon.size(), QSize(128, 128));
        // The hero image comes back at the disk's size.
        QCOMPARE(record->image.size(), QSize(600, 300));
    }

    void clearingMemoryLeavesRunningFetchesAlone() {
        WebMetadataCacheFixture f;
        f.cache->fetch(articleLink, false);
        // Only finished records are dropped. The running job has to survive, or its answer would
        // have nowhere to go.
        f.cache->clearMemoryCache();
        QVERIFY(f.cache->isInFlight(articleLink));
        f.fetcher.answer(articleLink, page(QStringLiteral("Late")));
        QVERIFY(f.cache->cachedMetadata(articleLink));
    }

    void linksDifferingInCaseAreTwoRecords() {
        WebMetadataCacheFixture f;
        const QString upper = QStringLiteral("HTTPS://EXAMPLE.com/article");
        QVERIFY(WebMetadataDiskCache::diskKey(articleLink) != WebMetadataDiskCache::diskKey(upper));
        f.cache->fetch(articleLink, false);
        f.cache->fetch(upper, false);
        // Links are told apart by their exact text, in memory as on disk, so the two spellings are
        // fetched separately although the host is the same.
        QCOMPARE(f.fetcher.requested, (QStringList{articleLink, upper}));
        f.fetcher.answer(articleLink, page(QStringLiteral("lower")));
        f.fetcher.answer(upper, page(QStringLiteral("upper")));
        QCOMPARE(f.cache->cachedMetadata(upper)->title,
                 std::optional<QString>(QStringLiteral("upper")));
        QCOMPARE(f.cache->cachedMetadata(articleLink)->title,
                 std::optional<QString>(QStringLiteral("lower")));
    }

    void costLimitEvictsLeastRecentlyUsedFirst() {
        WebMetadataCacheFixture f;
        // Five records with images fit in 32 MiB; the sixth pushes out the least recently used.
        QStringList links;
        // A record costs 65,536 + 5,760,000 = 5,825,536. Five make 29,127,680, below the limit of
        // 33,554,432, and six make 34,953,216, above it. Reading link 0 after the fifth insert
        // leaves link 1 as the one used longest ago, so the sixth insert removes link 1 alone.
        for (int i = 0; i < 6; ++i) {
            links << QStringLiteral("https://example.com/%1").arg(i);
            f.cache->fetch(links.last(), false);
            f.fetcher.answer(links.last(), page(QStringLiteral("P"), true, true));
            if (i == 4)
                QVERIFY(f.cache->cachedMetadata(links[0])); // now the most recently used
        }
        QVERIFY(f.cache->cachedMetadata(links[0]));
        QVERIFY(!f.cache->cachedMetadata(links[1]));
        for (int i = 2; i < 6; ++i)
            QVERIFY(f.cache->cachedMetadata(links[i]));
    }

    void countLimitKeeps150Records() {
        WebMetadataCacheFixture f;
        // The loop stores 151 records, numbers 0 to 150. Without images they cost nothing, so only
        // the count limit can remove one, and that is number 0.
        for (int i = 0; i <= 150; ++i) {
            const QString url = QStringLiteral("https://example.com/%1").arg(i);
            f.cache->fetch(url, false);
            f.fetcher.answer(url, page(QStringLiteral("P")));
        }
        QVERIFY(!f.cache->cachedMetadata(QStringLiteral("https://example.com/0")));
        QVERIFY(f.cache->cachedMetadata(QStringLiteral("https://example.com/1")));
        QVERIFY(f.cache->cachedMetadata(QStringLiteral("https://example.com/150")));
    }

    void destroyedCacheCancelsItsFetches() {
        WebMetadataCacheFixture f;
        f.cache->fetch(articleLink, false);
        // Destroying the cache cancels its open request, but the deadline stays queued in the
        // executor and must not reach into the destroyed cache when it runs.
        f.cache.reset();
        QCOMPARE(f.fetcher.cancelled.size(), std::size_t(1));
        f.executor.advance(30); // the deadline finds no cache and does nothing
    }

    void unwritableFolderKeepsWorkingInMemory() {
        WebMetadataCacheFixture f;
        // The first cache goes before its folder is removed, and a new one is made only once the
        // path is blocked, so it meets the blocked path from the start.
        f.cache.reset();
        QVERIFY(QDir(QString::fromStdString((f.temp / "tandle").string())).removeRecursively());
        QFile blocker(QString::fromStdString((f.temp / "tandle").string()));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        f.cache = f.make();
        f.cache->fetch(articleLink, false);
        // A definite failure is used because it would normally be saved. After a passing one the
        // file would be absent in any case and the check would prove nothing.
        f.fetcher.answer(articleLink, definite());
        f.executor.drain();
        QVERIFY(f.cache->cachedMetadata(articleLink));
        QVERIFY(!f.onDisk(articleLink));
    }
};

TANDLE_QTEST_GUILESS_MAIN(WebMetadataCacheTest);
#include "WebMetadataCacheTest.moc"
