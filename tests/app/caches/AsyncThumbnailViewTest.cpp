/*
 * Checks a widget that shows a file's thumbnail, taken at once from a shared cache or else loaded
 * in the background. Loads wait in a manual executor until a test calls drain(), so the test can
 * hide, destroy or re-point the view while its load is still queued. Results are read back as the
 * colour of the view's image, with a null image meaning the placeholder, and as the contents of
 * the cache.
 */
#include "tandle/system/AsyncThumbnailView.h"
#include "support/QtTestRegistry.h"

#include "core/support/ManualExecutor.h"
#include "tandle/system/ThumbnailCache.h"
#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QtTest>

using namespace tandle;
using test::pathOf;

namespace {

// A temp folder with images in known colours and a file that is no image.
struct AsyncThumbnailViewFixture {
    // The folder comes before the paths because their initialisers use it, and members are built
    // in the order of declaration.
    test::TempDir dir;
    ManualExecutor executor;
    ThumbnailCache thumbnails;
    QString red = pathOf(dir / "red.png");
    QString blue = pathOf(dir / "blue.png");
    QString wide = pathOf(dir / "wide.png");
    QString broken = pathOf(dir / "broken.png");
    QString missing = pathOf(dir / "missing.png");

    // Writes every file but the missing one, whose path must lead nowhere. The broken file has an
    // image's name, so only decoding it shows that it is none. The QFile closes as the constructor
    // ends, so its bytes are written before a test reads them.
    AsyncThumbnailViewFixture() {
        save(red, {40, 40}, Qt::red);
        save(blue, {40, 40}, Qt::blue);
        save(wide, {400, 40}, Qt::green);
        QFile file(broken);
        file.open(QIODevice::WriteOnly);
        file.write("no image here");
    }
    static void save(const QString& path, QSize size, QColor color) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        image.save(path, "PNG");
    }
    // The view works with the fixture's executor and cache, so a test declares the fixture first
    // and lets it outlive the view. The height is cut to a whole number for the widget's size.
    std::unique_ptr<AsyncThumbnailView> view(const QString& path, qreal height = 44) {
        auto v = std::make_unique<AsyncThumbnailView>(path, height, executor, thumbnails);
        v->resize(120, int(height));
        return v;
    }
};

// A null image gives an invalid colour, so a comparison fails cleanly instead of reading a pixel
// that is not there.
QColor colourOf(const QImage& image) {
    return image.isNull() ? QColor() : image.pixelColor(5, 5);
}

} // namespace

class AsyncThumbnailViewTest : public QObject {
    Q_OBJECT

private slots:
    void cachedThumbnailShowsOnTheFirstFrameWithoutALoad() {
        AsyncThumbnailViewFixture f;
        // Fills the cache beforehand. The view then has its picture before show() is called, and
        // showing it queues nothing.
        f.thumbnails.thumbnail(f.red);
        auto view = f.view(f.red);
        QCOMPARE(colourOf(view->image()), QColor(Qt::red));
        view->show();
        QCOMPARE(f.executor.pendingBackground(), std::size_t(0));
        QVERIFY(!view->isLoading());
    }

    void uncachedThumbnailLoadsInTheBackgroundThenShows() {
        AsyncThumbnailViewFixture f;
        auto view = f.view(f.red);
        QVERIFY(view->image().isNull());
        view->show();
        QVERIFY(view->isLoading());
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1));
        QVERIFY(view->image().isNull()); // nothing decoded on the main thread
        // Runs the queued load and also its hand-over to the view, so the result can be checked
        // right after.
        f.executor.drain();
        QCOMPARE(colourOf(view->image()), QColor(Qt::red));
        // A second view for the same file has it at once.
        auto second = f.view(f.red);
        QCOMPARE(colourOf(second->image()), QColor(Qt::red));
    }

    void missingOrBrokenFileKeepsThePlaceholder_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("bytes that are no image") << "broken";
    }
    void missingOrBrokenFileKeepsThePlaceholder() {
        QFETCH(QString, which);
        AsyncThumbnailViewFixture f;
        auto view = f.view(which == "missing" ? f.missing : f.broken);
        view->show();
        f.executor.drain();
        QVERIFY(view->image().isNull());
        QVERIFY(!view->isLoading());
    }

    void viewHiddenBeforeItsLoadEndsKeepsItsStateButTheCacheFills() {
        AsyncThumbnailViewFixture f;
        auto view = f.view(f.red);
        view->show();
        view->hide();
        // Hiding does not cancel the load: it still fills the cache, but its picture is not put
        // into the hidden view.
        f.executor.drain();
        QVERIFY(view->image().isNull());
        QCOMPARE(colourOf(f.thumbnails.cached(f.red)), QColor(Qt::red));
    }

    // Hidden, a view holds no picture of its own, so the cache's trim frees the pixels; shown
    // again it takes the cached picture at once, or loads it anew once the cache let it go.
    void hiddenViewLetsGoOfItsPicture() {
        AsyncThumbnailViewFixture f;
        auto view = f.view(f.red);
        view->show();
        f.executor.drain();
        QCOMPARE(colourOf(view->image()), QColor(Qt::red));
        view->hide();
        QVERIFY(view->image().isNull());
        view->show();
        QCOMPARE(colourOf(view->image()), QColor(Qt::red));
        QVERIFY(!view->isLoading());
        view->hide();
        // The hidden view holds no picture and now the cache has none either, so the next show()
        // must queue a load, unlike the one before.
        f.thumbnails.cache().removeAllObjects();
        view->show();
        QVERIFY(view->isLoading());
        f.executor.drain();
        QCOMPARE(colourOf(view->image()), QColor(Qt::red));
    }

    void viewDestroyedBeforeItsLoadEndsIsLeftAlone() {
        AsyncThumbnailViewFixture f;
        auto view = f.view(f.red);
        view->show();
        // The queued load outlives the view, so its end must cope with the view being gone. The
        // filled cache shows that the load itself still ran.
        view.reset();
        f.executor.drain();
        QCOMPARE(colourOf(f.thumbnails.cached(f.red)), QColor(Qt::red));
    }

    void reusedViewNeverShowsTheFormerFilesImage() {
        AsyncThumbnailViewFixture f;
        auto view = f.view(f.red);
        view->show();
        f.executor.drain();
        QCOMPARE(colourOf(view->image()), QColor(Qt::red));
        // A file that fails to load is the telling case: no new picture would ever cover a stale
        // one. The old image must go at the change of path, before any load ends.
        view->setUrl(f.broken);
        QVERIFY(view->image().isNull());
        f.executor.drain();
        QVERIFY(view->image().isNull()); // the placeholder, not the red image of another item
        view->setUrl(f.blue);
        f.executor.drain();
        QCOMPARE(colourOf(view->image()), QColor(Qt::blue));
    }

    void earlierLoadLandingAfterAUrlChangeIsDropped() {
        AsyncThumbnailViewFixture f;
        auto view = f.view(f.red);
        view->show();
        // Both results arrive in the same drain, so the view has to tell whether a result still
        // belongs to its present path.
        view->setUrl(f.blue); // the red load is still queued
        f.executor.drain();
        QCOMPARE(colourOf(view->image()), QColor(Qt::blue));
    }

    void wideImageIsLetterboxedNotCroppedOrStretched() {
        AsyncThumbnailViewFixture f;
        f.thumbnails.thumbnail(f.wide);
        auto view = f.view(f.wide, 40);
        // The scale is 200 / 400 = 0.5, so the picture is 20 high and covers rows 10 to 29. Row 20
        // lies inside it and row 2 above; a cropped or stretched picture would be green in row 2
        // as well. Green at x = 1 shows that it reaches the left edge.
        view->resize(200, 40);
        const QImage frame = view->grab().toImage();
        // 400 × 40 fits 200 × 20, centred: green in the middle row, the view's own colour above.
        QCOMPARE(frame.pixelColor(100, 20), QColor(Qt::green));
        QVERIFY(frame.pixelColor(100, 2) != QColor(Qt::green));
        QCOMPARE(frame.pixelColor(1, 20), QColor(Qt::green));
    }
};

TANDLE_QTEST_MAIN(AsyncThumbnailViewTest);
#include "AsyncThumbnailViewTest.moc"
