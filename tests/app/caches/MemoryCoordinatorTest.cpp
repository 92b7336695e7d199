/*
 * Runs a memory coordinator against real thumbnail and icon caches, with a fake pressure source, a
 * fake workspace and a hand-driven executor in place of the system. A trim can come from a
 * pressure event, from the idle delay or from a direct call; the fixture's callbacks count the
 * steps and record their order, and a log sink captures the reason given. The tests then compare
 * what is left in the caches with those records. Time moves only when a test advances the
 * executor, so the delay of three minutes costs no real waiting.
 */
#include "tandle/system/MemoryCoordinator.h"
#include "support/QtTestRegistry.h"

#include "core/support/Clock.h"
#include "core/support/Log.h"
#include "core/support/ManualExecutor.h"
#include "tandle/system/AppIconCache.h"
#include "tandle/system/ThumbnailCache.h"
#include "tests/support/FakeMemoryPressure.h"
#include "tests/support/FakeWorkspace.h"

#include <QPixmap>
#include <QPixmapCache>
#include <QtTest>

#include <memory>

using namespace tandle;

namespace {

// A coordinator over real caches filled with known entries, counting the other trim steps.
struct MemoryCoordinatorFixture {
    // Members are built in this order and destroyed in reverse: the executor keeps to this clock,
    // the icon cache is built on the workspace, and the coordinator's callbacks write to the
    // counters and lists below, so all of these must be declared before the coordinator.
    FakeClock clock;
    ManualExecutor executor{&clock};
    test::FakeMemoryPressure pressure;
    test::FakeWorkspace workspace;
    ThumbnailCache thumbnails;
    AppIconCache icons{workspace};
    int linkPreviewTrims = 0;
    int releases = 0;
    int databaseReleases = 0;
    // The order of the release steps, "database" and "heap".
    QStringList releaseSteps;
    QStringList logged;
    Log::Sink previousSink;
    // Held by pointer so that a test can destroy it while the executor still has its idle trim
    // queued.
    std::unique_ptr<MemoryCoordinator> coordinator;

    MemoryCoordinatorFixture() {
        // The sink is shared by the whole process, so the former one is kept and put back by the
        // destructor; otherwise later log lines would reach a lambda whose fixture is gone. Only
        // info lines of the "Clipboard" category are kept, so that unrelated logging cannot upset
        // the exact comparisons.
        previousSink = Log::setSink(
            [this](LogLevel level, std::string_view category, std::string_view message) {
                if (level == LogLevel::info && category == "Clipboard")
                    logged << QString::fromUtf8(message.data(), qsizetype(message.size()));
            });
        // The callbacks are positional: link previews, heap, database, panels. That is not the
        // order in which they run, since the tests expect panels, then database, then heap.
        coordinator = std::make_unique<MemoryCoordinator>(
            executor, pressure,
            MemoryCoordinator::Caches{thumbnails, icons, [this] { ++linkPreviewTrims; },
                                      [this] {
                                          ++releases;
                                          releaseSteps << "heap";
                                      },
                                      [this] {
                                          ++databaseReleases;
                                          releaseSteps << "database";
                                      },
                                      [this] { releaseSteps << "panels"; }});
        fill();
    }
    ~MemoryCoordinatorFixture() { Log::setSink(previousSink); }

    // 100 thumbnails of 200 KiB each: 20 MB of the 25 MiB budget.
    void fill() {
        // One image costs 256 * 200 * 4 = 204,800 bytes, so a hundred come to 20,480,000: under
        // the full budget, yet over half of it, which gives a warning something to evict.
        QImage thumb(256, 200, QImage::Format_ARGB32);
        for (int i = 0; i < 100; ++i)
            thumbnails.cache().setObject(QString::number(i), thumb, 256 * 200 * 4);
        workspace.runningIcons.insert("app", QImage(16, 16, QImage::Format_ARGB32));
        // Asking for the icon is what puts it in the cache; the workspace entry only supplies the
        // image.
        icons.icon(QStringLiteral("app"));
    }
};

} // namespace

class MemoryCoordinatorTest : public QObject {
    Q_OBJECT

private slots:
    void pressureTrims_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("thumbnailsEmptied");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QStringList>("steps");
        // A warning halves the thumbnails only for a moment: the budget stays 25 MiB. The panels
        // of presentations no longer chosen go only when memory is short (or idle): building
        // one again takes a moment.
        QTest::newRow("warning halves the thumbnails")
            << int(MemoryPressureLevel::warning) << false
            << "Trimming memory caches: OS warning memory pressure"
            << QStringList{"database", "heap"};
        QTest::newRow("critical empties the thumbnails")
            << int(MemoryPressureLevel::critical) << true
            << "Trimming memory caches: OS critical memory pressure"
            << QStringList{"panels", "database", "heap"};
    }
    void pressureTrims() {
        QFETCH(int, level);
        QFETCH(bool, thumbnailsEmptied);
        QFETCH(QString, logged);
        QFETCH(QStringList, steps);
        MemoryCoordinatorFixture f;
        f.coordinator->startMonitoring();
        // Goes through the callback registered by startMonitoring, so the path from the pressure
        // source to the trim is covered, not just the trim.
        f.pressure.fire(MemoryPressureLevel(level));
        auto& cache = f.thumbnails.cache();
        if (thumbnailsEmptied) {
            QCOMPARE(cache.count(), std::size_t(0));
        } else {
            // Half of 25 MiB is 13,107,200 bytes, room for 64 of the 100 thumbnails. The second
            // check makes sure that a warning does not simply empty the cache.
            QVERIFY(cache.totalCost() <= ThumbnailCache::totalCostLimit / 2);
            QVERIFY(cache.count() > 0);
        }
        // Trimming may lower the limit for a moment but must put it back, or the cache would stay
        // small after the pressure has passed.
        QCOMPARE(cache.totalCostLimit(), ThumbnailCache::totalCostLimit);
        // Icons and link previews are emptied whatever the level.
        QCOMPARE(f.icons.iconCount(), std::size_t(0));
        QCOMPARE(f.linkPreviewTrims, 1);
        QCOMPARE(f.releases, 1);
        QCOMPARE(f.releaseSteps, steps);
        QCOMPARE(f.logged, QStringList{logged});
    }

    void releasingFreeMemoryKeepsEveryCache() {
        MemoryCoordinatorFixture f;
        // Runs the database and heap steps alone, with no cache trimmed, no panels dropped and
        // nothing logged.
        f.coordinator->releaseFreeMemory();
        QCOMPARE(f.releaseSteps, (QStringList{"database", "heap"}));
        QCOMPARE(f.thumbnails.cache().count(), std::size_t(100));
        QCOMPARE(f.icons.iconCount(), std::size_t(1));
        QCOMPARE(f.linkPreviewTrims, 0);
        QVERIFY(f.logged.isEmpty());
    }

    void monitoringStartsOnce() {
        MemoryCoordinatorFixture f;
        f.coordinator->startMonitoring();
        f.coordinator->startMonitoring();
        QCOMPARE(f.pressure.starts, 1);
        QVERIFY(f.coordinator->isMonitoring());
    }

    // Each hide restarts the delay. The calls come at 0, 100 and 200 seconds, so the trim is due
    // at 380: nothing has run at 379.9, and it runs once at 380. Had the first deadline survived,
    // a trim would have run at 180.
    void repeatedHidesGiveOneTrim180SecondsAfterTheLast() {
        MemoryCoordinatorFixture f;
        f.coordinator->scheduleIdleTrim();
        f.executor.advance(100);
        f.coordinator->handleAppResignedActive();
        f.executor.advance(100);
        f.coordinator->scheduleIdleTrim();
        f.executor.advance(179.9);
        QCOMPARE(f.releases, 0);
        QVERIFY(f.coordinator->hasPendingIdleTrim());
        f.executor.advance(0.1);
        QCOMPARE(f.releases, 1);
        QCOMPARE(f.databaseReleases, 1);
        QCOMPARE(f.releaseSteps, (QStringList{"panels", "database", "heap"}));
        QCOMPARE(f.thumbnails.cache().count(), std::size_t(0));
        QCOMPARE(f.logged, QStringList{"Trimming memory caches: 3-minute UI idle timeout"});
        QVERIFY(!f.coordinator->hasPendingIdleTrim());
        // The idle trim does not repeat by itself; another needs a new hide.
        f.executor.advance(1000);
        QCOMPARE(f.releases, 1);
    }

    // The idle trim lets go of the drawn pixmaps (symbols, icons, style pieces) too; a warning
    // keeps them.
    void idleTrimEmptiesThePixmapCache() {
        MemoryCoordinatorFixture f;
        // QPixmapCache is one cache for the whole application, not part of the fixture, so the
        // test puts its own entry there and looks for that key.
        QPixmapCache::insert(QStringLiteral("symbol"), QPixmap(8, 8));
        QPixmap found;
        f.coordinator->trimCaches(false, "OS warning memory pressure");
        QVERIFY(QPixmapCache::find(QStringLiteral("symbol"), &found));
        f.coordinator->scheduleIdleTrim();
        f.executor.advance(MemoryCoordinator::defaultIdleDelay);
        QVERIFY(!QPixmapCache::find(QStringLiteral("symbol"), &found));
    }

    void pendingIdleTrimOfADestroyedCoordinatorDoesNothing() {
        MemoryCoordinatorFixture f;
        f.coordinator->scheduleIdleTrim();
        // The queued task outlives the coordinator in the executor. Advancing past the 180 seconds
        // must neither touch the destroyed object nor run any release step.
        f.coordinator.reset();
        f.executor.advance(200);
        QCOMPARE(f.releases, 0);
        QCOMPARE(f.thumbnails.cache().count(), std::size_t(100));
    }

    void trimWithoutALinkPreviewCacheStillTrimsTheRest() {
        FakeClock clock;
        ManualExecutor executor(&clock);
        test::FakeMemoryPressure pressure;
        test::FakeWorkspace workspace;
        ThumbnailCache thumbnails;
        AppIconCache icons(workspace);
        int releases = 0;
        thumbnails.cache().setObject("a", QImage(4, 4, QImage::Format_ARGB32), 64);
        // The link preview, database and panel callbacks are left empty. The trim has to skip them
        // and still reach the thumbnails and the heap step.
        MemoryCoordinator coordinator(executor, pressure,
                                      {thumbnails, icons, {}, [&] { ++releases; }, {}, {}});
        coordinator.trimCaches(true, "test");
        QCOMPARE(thumbnails.cache().count(), std::size_t(0));
        QCOMPARE(releases, 1);
    }
};

// QPixmap needs a GUI application, so this test cannot use the guiless macro.
TANDLE_QTEST_MAIN(MemoryCoordinatorTest);
#include "MemoryCoordinatorTest.moc"
