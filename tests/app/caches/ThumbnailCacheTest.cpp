/*
 * Runs ThumbnailCache against real files in a temporary folder and checks the size, the pixels and
 * the bookkeeping of what comes back. A test that needs a cache builds its own, so filesDecoded()
 * and totalCost() start from nothing. The pictures are PNGs written through the TestFiles helpers,
 * except for the orientation case, which needs a JPEG with a hand-built EXIF segment. Unreadable
 * sources are stood in for by a pipe, a folder, plain bytes and device paths. One test asks from
 * several threads at once; the others stay on the test's own thread.
 */
#include "tandle/system/ThumbnailCache.h"
#include "support/QtTestRegistry.h"

#include "tests/app/caches/TestFiles.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QImageWriter>
#include <QtTest>

#include <latch>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace tandle;
using test::pathOf;

namespace {

// A 40 × 20 JPEG whose left half is red and right half blue, tagged with an EXIF orientation.
QByteArray jpegWithOrientation(quint16 orientation) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Full quality keeps the halves close to pure red and blue, which the colour thresholds in the
    // orientation test depend on.
    writer.setQuality(100);
    writer.write(image);
    // APP1 "Exif": a big-endian TIFF header and one IFD entry, tag 0x0112 (orientation).
    QByteArray tiff("MM\0*\0\0\0\x08", 8);
    // The lengths are spelled out because these literals hold zero bytes, at which the constructor
    // without a length would stop.
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // orientation, SHORT, count 1
    // High byte first, as the header announces big-endian: orientation 6 becomes 00 06. The value
    // field is four bytes wide and a SHORT fills its first two, so two zero bytes follow.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray("\0\0", 2);
    tiff += QByteArray("\0\0\0\0", 4); // no next IFD
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker. The TIFF block has 26
    // bytes and the Exif prefix 6, so this is 34, written as 00 22.
    const int length = app1.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += app1;
    // The first two bytes are the start-of-image marker, which has to stay in front; the new
    // segment goes right behind it.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace

class ThumbnailCacheTest : public QObject {
    Q_OBJECT

private slots:
    void largePhotoBecomes256OnItsLongSideAndCostsItsPixels() {
        test::TempDir dir;
        QVERIFY(test::writePng(dir / "photo.png", {4000, 3000}));
        ThumbnailCache cache;
        const QImage thumb = cache.thumbnail(pathOf(dir / "photo.png"));
        QCOMPARE(thumb.size(), QSize(256, 192));
        QCOMPARE(thumb.devicePixelRatio(), 1.0);
        // 256 × 192 pixels at four bytes each make 196,608, so the cost counts the scaled picture,
        // not the 48,000,000 bytes of the source.
        QCOMPARE(cache.cache().totalCost(), std::int64_t(196608));
        QCOMPARE(cache.cached(pathOf(dir / "photo.png")).size(), QSize(256, 192));
    }

    void shortSideIsRoundedNotCut() {
        test::TempDir dir;
        QVERIFY(test::writePng(dir / "wide.png", {300, 200}));
        QVERIFY(test::writePng(dir / "tall.png", {1000, 4000}));
        ThumbnailCache cache;
        // 200 × 256 / 300 is 170.67: rounding gives 171, cutting would give 170. The tall picture
        // divides evenly, 1000 × 256 / 4000 = 64.
        QCOMPARE(cache.thumbnail(pathOf(dir / "wide.png")).size(), QSize(256, 171));
        QCOMPARE(cache.thumbnail(pathOf(dir / "tall.png")).size(), QSize(64, 256));
    }

    void smallImageIsNotEnlarged() {
        test::TempDir dir;
        QVERIFY(test::writePng(dir / "icon.png", {30, 10}));
        ThumbnailCache cache;
        QCOMPARE(cache.thumbnail(pathOf(dir / "icon.png")).size(), QSize(30, 10));
    }

    void jpegOrientationIsApplied() {
        test::TempDir dir;
        QVERIFY(test::writeFile(dir / "rotated.jpg",
                                jpegWithOrientation(6))); // rotate 90° clockwise to show
        ThumbnailCache cache;
        const QImage thumb = cache.thumbnail(pathOf(dir / "rotated.jpg"));
        QCOMPARE(thumb.size(), QSize(20, 40));
        // The red left half ends up on top.
        QVERIFY(qRed(thumb.pixel(10, 5)) > 200 && qBlue(thumb.pixel(10, 5)) < 60);
        // Both sample points lie 15 rows from the seam at row 20, out of reach of the colours that
        // JPEG blends around an edge.
        QVERIFY(qBlue(thumb.pixel(10, 35)) > 200 && qRed(thumb.pixel(10, 35)) < 60);
    }

    void unreadableSourcesGiveNothingWithoutBlocking_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "missing.png";
        // Opening a pipe for reading normally waits for a writer, so a plain open would hang the
        // test here.
        QTest::newRow("named pipe without a writer") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("bytes that are no image") << "notes.png";
        QTest::newRow("empty file") << "empty.png";
        // This source has no end: a cache that read until the end of the file would not come back.
        QTest::newRow("character device") << "/dev/zero";
        QTest::newRow("standard input") << "/dev/stdin";
    }
    void unreadableSourcesGiveNothingWithoutBlocking() {
        QFETCH(QString, name);
        test::TempDir dir;
        QCOMPARE(::mkfifo((dir / "pipe").c_str(), 0600), 0);
        std::filesystem::create_directory(dir / "folder");
        QVERIFY(test::writeFile(dir / "notes.png", "just some text, no image at all"));
        QVERIFY(test::writeFile(dir / "empty.png", {}));
        // Device rows hold absolute paths and are used as they stand. The others name something in
        // the temporary folder, where all but missing.png exist by now.
        const QString path = name.startsWith(u'/') ? name : pathOf(dir / name.toStdString());
        ThumbnailCache cache;
        QVERIFY(cache.thumbnail(path).isNull());
        // A failure leaves no entry behind, not even a null picture.
        QCOMPARE(cache.cache().count(), std::size_t(0));
    }

    void fileOverTheSizeCapIsNotRead() {
        test::TempDir dir;
        QVERIFY(test::writeFile(dir / "big.bin", QByteArray(4096, 'x')));
        // The cap is inclusive: 4,096 bytes are refused at 4,095 and read at 4,096.
        QVERIFY(!ThumbnailCache::readRegularFile(pathOf(dir / "big.bin"), 4095));
        QCOMPARE(ThumbnailCache::readRegularFile(pathOf(dir / "big.bin"), 4096)->size(), 4096);
    }

    void failedFileIsTriedAgainOnceItBecomesAnImage() {
        test::TempDir dir;
        ThumbnailCache cache;
        const QString path = pathOf(dir / "late.png");
        QVERIFY(cache.thumbnail(path).isNull());
        QVERIFY(test::writePng(dir / "late.png", {8, 8}));
        QCOMPARE(cache.thumbnail(path).size(), QSize(8, 8));
    }

    void cachedThumbnailIsReturnedWithoutReadingTheFileAgain() {
        test::TempDir dir;
        QVERIFY(test::writePng(dir / "a.png", {8, 8}));
        ThumbnailCache cache;
        const QImage first = cache.thumbnail(pathOf(dir / "a.png"));
        std::filesystem::remove(dir / "a.png");
        // Copies of a QImage share one cacheKey, while a fresh decode would get a new one. With
        // the file removed, a second read could not succeed either.
        QCOMPARE(cache.thumbnail(pathOf(dir / "a.png")).cacheKey(), first.cacheKey());
    }

    // A list row and a preview of one picture ask from two pool threads at the same moment.
    void askersAtOnceShareOneDecode() {
        test::TempDir dir;
        QVERIFY(test::writePng(dir / "big.png", {4000, 3000}));
        const QString path = pathOf(dir / "big.png");
        ThumbnailCache cache;
        constexpr int askers = 4;
        // Holds each thread until all four have arrived, so that their asks overlap. Without it
        // the first could be done before the last had started.
        std::latch start(askers);
        std::vector<QSize> sizes(askers);
        std::vector<std::thread> threads;
        for (int i = 0; i < askers; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                // Each thread writes to its own element of a vector that is already full size, so
                // no lock is needed; the joins come before the sizes are read.
                sizes[std::size_t(i)] = cache.thumbnail(path).size();
            });
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(cache.filesDecoded(), std::size_t(1));
        for (const QSize& size : sizes)
            QCOMPARE(size, QSize(256, 192));
        // A file that gives nothing is shared the same way, and tried again on the next ask.
        cache.thumbnail(pathOf(dir / "missing.png"));
        cache.thumbnail(pathOf(dir / "missing.png"));
        // One decode for big.png and two for missing.png: a failed try counts as well.
        QCOMPARE(cache.filesDecoded(), std::size_t(3));
    }
};

TANDLE_QTEST_GUILESS_MAIN(ThumbnailCacheTest);
#include "ThumbnailCacheTest.moc"
