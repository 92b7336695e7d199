/*
 * Checks how ThumbnailViewSource answers a view that paints: with the cached picture at once, or
 * with a null picture while a load waits in the background and a repaint is asked for later. The
 * fixture joins a real ThumbnailCache to a ManualExecutor, so loads run when a test drains it and
 * time passes when a test advances it. Outcomes show in the returned picture, in the number of
 * pending loads and in the repaint counter.
 */
#include "tandle/system/ThumbnailViewSource.h"
#include "support/QtTestRegistry.h"

#include "core/support/ManualExecutor.h"
#include "tandle/system/ThumbnailCache.h"
#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QtTest>

using namespace tandle;
using test::pathOf;

namespace {

// The source is declared after the executor, the cache and the counter it is built on, so it is
// destroyed before them. It sits in a unique_ptr so that a test can drop it early.
struct ThumbnailViewSourceFixture {
    test::TempDir dir;
    ManualExecutor executor;
    ThumbnailCache thumbnails;
    int repaints = 0;
    std::unique_ptr<ThumbnailViewSource> source =
        std::make_unique<ThumbnailViewSource>(executor, thumbnails, [this] { ++repaints; });
    QUrl image = QUrl::fromLocalFile(pathOf(dir / "shot.png"));
    QUrl broken = QUrl::fromLocalFile(pathOf(dir / "broken.png"));

    ThumbnailViewSourceFixture() {
        test::writePng(dir / "shot.png", {64, 32}, Qt::red);
        test::writeFile(dir / "broken.png", "no image");
    }
};

} // namespace

class ThumbnailViewSourceTest : public QObject {
    Q_OBJECT

private slots:
    void cachedThumbnailComesAtOnceWithoutALoad() {
        ThumbnailViewSourceFixture f;
        f.thumbnails.thumbnail(f.image.toLocalFile());
        // The 22 does not shrink the result: the 64 × 32 picture comes back whole.
        QCOMPARE(f.source->thumbnail(f.image, 22).size(), QSize(64, 32));
        QCOMPARE(f.executor.pendingBackground(), std::size_t(0));
    }

    void missingThumbnailLoadsOnceInTheBackgroundThenAsksForARepaint() {
        ThumbnailViewSourceFixture f;
        QVERIFY(f.source->thumbnail(f.image, 22).isNull());
        QVERIFY(f.source->thumbnail(f.image, 22).isNull()); // a second paint starts no second load
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1));
        f.executor.drain();
        QCOMPARE(f.repaints, 1);
        QCOMPARE(f.source->thumbnail(f.image, 22).size(), QSize(64, 32));
    }

    void fileWithoutAThumbnailAsksForNoRepaintAndIsNotReadAgain() {
        ThumbnailViewSourceFixture f;
        QVERIFY(f.source->thumbnail(f.broken, 22).isNull());
        f.executor.drain();
        QCOMPARE(f.repaints, 0);
        // A file that exists but holds no picture is given up, so later paints queue nothing. An
        // absent file is treated differently, as the next test shows.
        for (int paint = 0; paint < 3; ++paint)
            QVERIFY(f.source->thumbnail(f.broken, 22).isNull());
        QCOMPARE(f.executor.pendingBackground(), std::size_t(0));
    }

    // An image the history holds in memory gets its file later: its row's placeholder must
    // give way to the thumbnail then, not stay for good.
    void fileThatIsNotThereYetIsTriedAgainUntilItAppears() {
        ThumbnailViewSourceFixture f;
        const QUrl later = QUrl::fromLocalFile(pathOf(f.dir / "later.png"));
        QVERIFY(f.source->thumbnail(later, 22).isNull());
        f.executor.drain();
        QCOMPARE(f.repaints, 0);
        QVERIFY(f.source->thumbnail(later, 22).isNull()); // no load per repaint meanwhile
        QCOMPARE(f.executor.pendingBackground(), std::size_t(0));

        // Letting the wait run out starts no load by itself; it asks for a repaint, and the paint
        // that follows queues the load.
        f.executor.advance(ThumbnailViewSource::absentFileRetrySeconds);
        QCOMPARE(f.repaints, 1); // still not there: the next repaint looks again, then waits
        QVERIFY(f.source->thumbnail(later, 22).isNull());
        f.executor.drain();
        QCOMPARE(f.repaints, 1);

        test::writePng(f.dir / "later.png", {40, 20}, Qt::blue);
        f.executor.advance(ThumbnailViewSource::absentFileRetrySeconds);
        QCOMPARE(f.repaints, 2);
        QVERIFY(f.source->thumbnail(later, 22).isNull());
        f.executor.drain();
        // Two repaints came from waits that ran out, the third from the load that found the file.
        QCOMPARE(f.repaints, 3);
        QCOMPARE(f.source->thumbnail(later, 22).size(), QSize(40, 20));
    }

    void sourceGoneBeforeTheLoadLandsIsLeftAlone() {
        ThumbnailViewSourceFixture f;
        f.source->thumbnail(f.image, 22);
        // The load is still queued at this point and has to finish without calling back into the
        // destroyed source.
        f.source.reset();
        f.executor.drain();
        QCOMPARE(f.repaints, 0);
        // The cache outlives the source, so the loaded picture is kept for the next one who asks.
        QVERIFY(!f.thumbnails.cached(f.image.toLocalFile()).isNull());
    }
};

TANDLE_QTEST_MAIN(ThumbnailViewSourceTest);
#include "ThumbnailViewSourceTest.moc"
