#include "tandle/system/FileExistenceCache.h"
#include "support/QtTestRegistry.h"

#include "core/store/HistoryStore.h"
#include "core/support/ManualExecutor.h"

#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QtTest>

#include <fstream>

using namespace tandle;
using test::pathOf;

namespace {

void touch(const std::filesystem::path& path) {
    std::ofstream(path) << "x";
}

// A cache on a frozen clock and a file that exists until the test deletes it.
struct FileExistenceCacheFixture {
    test::TempDir dir;
    FakeClock clock;
    FileExistenceCache cache{clock};
    std::string path = (dir / "a.png").string();

    FileExistenceCacheFixture() { touch(path); }
    // Checks 501 distinct paths that do not exist: one past the table's limit.
    void fillPastTheLimit() {
        for (int i = 0; i < 501; ++i)
            cache.exists("/nonexistent/" + std::to_string(i));
    }
};

// A cache and a real history store whose images folder the test fills or takes away.
struct StoreWithImages {
    test::TempDir dir;
    FakeClock clock;
    ManualExecutor executor{&clock};
    FileExistenceCache cache{clock};
    HistoryStore store{dir.path(), HistoryStore::noLimit, executor, clock};
};

} // namespace

class FileExistenceCacheTest : public QObject {
    Q_OBJECT

private slots:
    void deletedFileStillExistsWhileTheAnswerIsFresh() {
        FileExistenceCacheFixture f;
        QVERIFY(f.cache.exists(f.path));
        std::filesystem::remove(f.path);
        f.clock.advance(1.0);
        QVERIFY(f.cache.exists(f.path));
        f.clock.advance(1.999);
        QVERIFY(f.cache.exists(f.path));
        f.clock.advance(0.001); // 3 seconds after the first check
        QVERIFY(!f.cache.exists(f.path));
    }

    void freshnessFollowsTheMonotonicClockNotTheWallClock() {
        FileExistenceCacheFixture f;
        QVERIFY(f.cache.exists(f.path));
        std::filesystem::remove(f.path);
        // The wall clock jumping back an hour must not keep the answer fresh for an hour.
        f.clock.set(f.clock.now().addingSeconds(-3600));
        f.clock.advance(3.0);
        QVERIFY(!f.cache.exists(f.path));
        // Nor does a jump forward make it stale early.
        touch(f.path);
        QVERIFY(!f.cache.exists(f.path));
        f.clock.set(f.clock.now().addingSeconds(7200));
        QVERIFY(!f.cache.exists(f.path));
    }

    void tablePastFiveHundredEntriesEmptiesBeforeTheNextStore() {
        FileExistenceCacheFixture f;
        f.fillPastTheLimit();
        QCOMPARE(f.cache.entryCount(), std::size_t(501));
        // A fresh hit stores nothing and keeps the table.
        f.cache.exists("/nonexistent/7");
        QCOMPARE(f.cache.entryCount(), std::size_t(501));
        f.cache.exists("/nonexistent/new");
        QCOMPARE(f.cache.entryCount(), std::size_t(1));
    }

    void staleEntryStoredIntoAFullTableAlsoEmptiesIt() {
        FileExistenceCacheFixture f;
        f.fillPastTheLimit();
        f.clock.advance(3.0);
        f.cache.exists("/nonexistent/3");
        QCOMPARE(f.cache.entryCount(), std::size_t(1));
    }

    void missingOnDisk_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("hasImageFile");
        QTest::addColumn<bool>("fileOnDisk");
        QTest::addColumn<bool>("hasFilePath");
        QTest::addColumn<bool>("missing");
        const int image = int(ItemKind::image), file = int(ItemKind::file),
                  text = int(ItemKind::text);
        QTest::newRow("image whose stored file exists") << image << true << true << false << false;
        QTest::newRow("image whose stored file vanished")
            << image << true << false << false << true;
        QTest::newRow("image without a stored file") << image << false << false << false << false;
        QTest::newRow("file that exists") << file << false << true << true << false;
        QTest::newRow("file that vanished") << file << false << false << true << true;
        QTest::newRow("file item without a path") << file << false << false << false << false;
        QTest::newRow("text never counts as missing") << text << false << false << true << false;
    }
    void missingOnDisk() {
        QFETCH(int, kind);
        QFETCH(bool, hasImageFile);
        QFETCH(bool, fileOnDisk);
        QFETCH(bool, hasFilePath);
        QFETCH(bool, missing);
        StoreWithImages f;
        const auto onDisk = f.dir / "images" / "stored.png";
        if (fileOnDisk)
            touch(onDisk);
        ClipboardItem item;
        item.kind = ItemKind(kind);
        if (hasFilePath)
            item.filePath = onDisk.string();
        if (hasImageFile)
            item.imageFilename = "stored.png";
        // The original path is never looked at, even when it is gone.
        item.originalPath = "/nonexistent/original.png";
        QCOMPARE(f.cache.isMissingOnDisk(item, f.store), missing);
    }

    // An image whose file the images folder refused is held in memory: not a vanished file.
    void heldImageIsNotMissingUntilItIsWrittenAndThenByItsFile() {
        StoreWithImages f;
        std::filesystem::remove(f.dir / "images");
        std::ofstream(f.dir / "images") << "not a folder";
        QVERIFY(f.store.addImage(ImageData{0x89, 'P', 'N', 'G'}, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt));
        const ClipboardItem held = f.store.items.get().front();
        QVERIFY(f.store.heldImage(held.id));
        QVERIFY(!f.cache.isMissingOnDisk(held, f.store));

        std::filesystem::remove(f.dir / "images");
        std::filesystem::create_directories(f.dir / "images");
        f.store.retryPendingWrites();
        f.executor.drain();
        QVERIFY(!f.store.heldImage(held.id));
        QVERIFY(!f.cache.isMissingOnDisk(held, f.store));
        // Written, it is its file that counts again.
        std::filesystem::remove(*f.store.imageURL(held));
        f.clock.advance(FileExistenceCache::freshSeconds);
        QVERIFY(f.cache.isMissingOnDisk(held, f.store));
    }
};

TANDLE_QTEST_GUILESS_MAIN(FileExistenceCacheTest);
#include "FileExistenceCacheTest.moc"
