#include "tandle/system/FileExistenceCache.h"

#include "tests/support/TempDir.h"

#include <QtTest>

#include <fstream>

using namespace tandle;

namespace {

void touch(const std::filesystem::path& path) {
    std::ofstream(path) << "x";
}

} // namespace

class FileExistenceCacheTest : public QObject {
    Q_OBJECT

private slots:
    void deletedFileStillExistsWhileTheAnswerIsFresh() {
        test::TempDir dir;
        FakeClock clock;
        FileExistenceCache cache(clock);
        const auto path = (dir / "a.png").string();
        touch(path);
        QVERIFY(cache.exists(path));
        std::filesystem::remove(path);
        clock.advance(1.0);
        QVERIFY(cache.exists(path));
        clock.advance(1.999);
        QVERIFY(cache.exists(path));
        clock.advance(0.001); // 3 seconds after the first check
        QVERIFY(!cache.exists(path));
    }

    void freshnessFollowsTheMonotonicClockNotTheWallClock() {
        test::TempDir dir;
        FakeClock clock;
        FileExistenceCache cache(clock);
        const auto path = (dir / "a.png").string();
        touch(path);
        QVERIFY(cache.exists(path));
        std::filesystem::remove(path);
        // The wall clock jumping back an hour must not keep the answer fresh for an hour.
        clock.set(clock.now().addingSeconds(-3600));
        clock.advance(3.0);
        QVERIFY(!cache.exists(path));
        // Nor does a jump forward make it stale early.
        touch(path);
        QVERIFY(!cache.exists(path));
        clock.set(clock.now().addingSeconds(7200));
        QVERIFY(!cache.exists(path));
    }

    void tablePastFiveHundredEntriesEmptiesBeforeTheNextStore() {
        FakeClock clock;
        FileExistenceCache cache(clock);
        for (int i = 0; i < 501; ++i)
            cache.exists("/nonexistent/" + std::to_string(i));
        QCOMPARE(cache.entryCount(), std::size_t(501));
        // A fresh hit stores nothing and keeps the table.
        cache.exists("/nonexistent/7");
        QCOMPARE(cache.entryCount(), std::size_t(501));
        cache.exists("/nonexistent/new");
        QCOMPARE(cache.entryCount(), std::size_t(1));
    }

    void staleEntryStoredIntoAFullTableAlsoEmptiesIt() {
        FakeClock clock;
        FileExistenceCache cache(clock);
        for (int i = 0; i < 501; ++i)
            cache.exists("/nonexistent/" + std::to_string(i));
        clock.advance(3.0);
        cache.exists("/nonexistent/3");
        QCOMPARE(cache.entryCount(), std::size_t(1));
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
        test::TempDir dir;
        FakeClock clock;
        FileExistenceCache cache(clock);
        const auto onDisk = dir / "stored.png";
        if (fileOnDisk)
            touch(onDisk);
        ClipboardItem item;
        item.kind = ItemKind(kind);
        if (hasFilePath)
            item.filePath = onDisk.string();
        // The original path is never looked at, even when it is gone.
        item.originalPath = "/nonexistent/original.png";
        const ImageFileLookup lookup = [&](const ClipboardItem&) {
            return hasImageFile ? std::optional(onDisk) : std::nullopt;
        };
        QCOMPARE(cache.isMissingOnDisk(item, lookup), missing);
    }
};

QTEST_GUILESS_MAIN(FileExistenceCacheTest)
#include "FileExistenceCacheTest.moc"
