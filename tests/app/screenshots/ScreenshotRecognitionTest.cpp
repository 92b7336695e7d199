/*
 * Checks the two decisions behind a screenshot import: whether a file counts as one, and what its
 * bytes become. Recognition goes through ScreenshotName::matches for the name alone and
 * ScreenshotWatcher::isScreenshotFile for name or extended attribute; conversion goes through
 * screenshotFromBytes and readScreenshotData, which yield an empty result rather than a partial
 * picture. Qt Test calls a slot ending in _data first and then runs the slot of the same stem once
 * per row, so column names and types must agree with the QFETCH lines.
 */
#include "support/QtTestRegistry.h"
#include "tandle/platform/ExtendedAttributes.h"
#include "tandle/system/ScreenshotName.h"
#include "tandle/system/ScreenshotWatcher.h"

#include "tests/app/screenshots/ScreenshotFiles.h"
#include "tests/support/TempDir.h"

#include <QtTest>

#include <sys/xattr.h>

using namespace tandle;
using test::pathOf;

namespace {

// The length is given explicitly so that the comparison covers exactly these four bytes; it is the
// start of the longer eight-byte PNG signature.
const QByteArray pngSignature("\x89PNG", 4);

// Sets "user." + name on the file; false where the file system keeps no user attributes.
bool setAttribute(const QString& path, const char* name, const QByteArray& value) {
    const QByteArray attribute = QByteArray("user.") + name;
    // Flags of 0 let setxattr create the attribute or replace an existing one. The size is passed
    // separately, so the value needs no terminating zero and may hold arbitrary bytes.
    return ::setxattr(QFile::encodeName(path).constData(), attribute.constData(), value.constData(),
                      size_t(value.size()), 0) == 0;
}

} // namespace

class ScreenshotRecognitionTest : public QObject {
    Q_OBJECT

private slots:
    void screenshotToolNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");
        QTest::newRow("gnome") << "Screenshot from 2026-12-14 10-11-12.png" << true;
        QTest::newRow("spectacle") << "Screenshot_20261214_101112.png" << true;
        QTest::newRow("xfce") << "Screenshot_2026-12-14_10-11-12.png" << true;
        QTest::newRow("screen shot") << "Screen Shot 2026-12-14 at 10.11.12.png" << true;
        QTest::newRow("french precomposed") << "Capture d\u2019\u00e9cran 2026.png" << true;
        // Here the accent is a separate combining character after a plain e. It has to match just
        // like the precomposed row above, so a bytewise prefix comparison without normalisation
        // would fail one of the two.
        QTest::newRow("french decomposed") << "Capture d\u2019e\u0301cran 2026.png" << true;
        // Normalisation does not stretch to punctuation: the prefix needs the curly apostrophe
        // U+2019, and the ASCII one is refused.
        QTest::newRow("french straight apostrophe") << "Capture d'\u00e9cran 2026.png" << false;
        // Letter case is ignored in the extension but not in the prefix, as the "lower-case
        // prefix" row below shows.
        QTest::newRow("german, capital JPG") << "Bildschirmfoto 2026.JPG" << true;
        QTest::newRow("turkish heic") << "Ekran Resmi 2026.heic" << true;
        QTest::newRow("tiff") << "Screenshot.tiff" << true;
        QTest::newRow("jpeg") << "Screenshot 1.jpeg" << true;
        QTest::newRow("lower-case prefix") << "screenshot 1.png" << false;
        QTest::newRow("text file") << "Screenshot notes.txt" << false;
        QTest::newRow("no extension") << "Screenshot" << false;
        QTest::newRow("gif") << "Screenshot 1.gif" << false;
        // The prefix has to open the name; finding it further in is not enough.
        QTest::newRow("prefix later in the name") << "My Screenshot.png" << false;
        QTest::newRow("arabic") << "لقطة شاشة.png" << false;
        QTest::newRow("emoji") << "📸 Screenshot.png" << false;
        QTest::newRow("empty") << "" << false;
    }
    void screenshotToolNames() {
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(ScreenshotName::matches(name), expected);
    }

    void screenshotMarkCountsWhateverTheName_data() {
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("is screen capture")
            << QByteArray("com.apple.metadata:kMDItemIsScreenCapture") << QByteArray("1") << true;
        QTest::newRow("capture type") << QByteArray("com.apple.metadata:kMDItemScreenCaptureType")
                                      << QByteArray("selection") << true;
        // This row and the next pin the length limit from both sides: 32 bytes still count as a
        // mark, 33 do not.
        QTest::newRow("value of 32 bytes")
            << QByteArray("com.apple.metadata:kMDItemIsScreenCapture") << QByteArray(32, 'x')
            << true;
        QTest::newRow("value too long") << QByteArray("com.apple.metadata:kMDItemIsScreenCapture")
                                        << QByteArray(33, 'x') << false;
        QTest::newRow("other attribute")
            << QByteArray("com.example.tag") << QByteArray("1") << false;
    }
    void screenshotMarkCountsWhateverTheName() {
        QFETCH(QByteArray, attribute);
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        test::TempDir dir;
        // This name has neither a screenshot prefix nor a picture extension, so a positive answer
        // can come only from the attribute.
        const QString path = pathOf(dir / "export.dat");
        QVERIFY(test::writeFile(dir / "export.dat", "x"));
        // QSKIP leaves the function for the current row, so a file system without user attributes
        // gives skipped rows instead of failures.
        if (!setAttribute(path, attribute.constData(), value))
            QSKIP("this file system keeps no user attributes");
        QCOMPARE(ScreenshotWatcher::isScreenshotFile(path), expected);
        // Separates reading an attribute from judging it. The 33-byte value is over the limit of
        // 32 passed here, so the read itself gives nothing. The com.example.tag value reads fine,
        // yet the file is still no screenshot, hence the extra condition.
        QCOMPARE(ExtendedAttributes::read(path, QString::fromLatin1(attribute), 32).has_value(),
                 expected || attribute == "com.example.tag");
    }

    void namedScreenshotNeedsNoMark() {
        test::TempDir dir;
        QVERIFY(test::writeFile(dir / "Screenshot 1.png", "x"));
        QVERIFY(ScreenshotWatcher::isScreenshotFile(pathOf(dir / "Screenshot 1.png")));
        // With no matching name and no file to read an attribute from, the answer has to be a
        // plain no.
        QVERIFY(!ScreenshotWatcher::isScreenshotFile(pathOf(dir / "missing.png")));
    }

    void wholePngIsTakenByteForByte() {
        const QByteArray png = test::imageBytes({30, 20}, "PNG");
        const auto shot = ScreenshotWatcher::screenshotFromBytes(png);
        QVERIFY(shot);
        // Comparing the bytes, not just the decoded picture, rules out a decode and re-encode that
        // would lose metadata.
        QCOMPARE(shot->png, png);
        // The separator is the multiplication sign, not the letter x, so the literal must be
        // decoded as UTF-8.
        QCOMPARE(shot->pixelSize.value_or(QString()), QString::fromUtf8("30×20"));
    }

    // Rows added here must be 40 by 10 pixels, because the test body compares with that fixed
    // size.
    void otherPicturesAreStoredAsPng_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("jpeg") << test::imageBytes({40, 10}, "JPEG");
        QTest::newRow("tiff") << test::imageBytes({40, 10}, "TIFF");
        QTest::newRow("png with bytes after its end")
            << test::imageBytes({40, 10}, "PNG") + QByteArray("trailer");
    }
    void otherPicturesAreStoredAsPng() {
        QFETCH(QByteArray, bytes);
        const auto shot = ScreenshotWatcher::screenshotFromBytes(bytes);
        QVERIFY(shot);
        QVERIFY(shot->png.startsWith(pngSignature));
        // Naming the format makes the decoder accept the result only as PNG, so a JPEG or TIFF
        // passed through unchanged would give a null image and fail.
        QCOMPARE(QImage::fromData(shot->png, "PNG").size(), QSize(40, 10));
        QCOMPARE(shot->pixelSize.value_or(QString()), QString::fromUtf8("40×10"));
    }

    void incompleteOrForeignDataGivesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray png = test::imageBytes({120, 80}, "PNG");
        const QByteArray jpeg = test::imageBytes({120, 80}, "JPEG");
        // A PNG ends with a 12-byte IEND chunk. Cutting just that leaves the pixel data complete,
        // so a check that merely decodes the pixels could accept a file whose writer has not
        // finished.
        QTest::newRow("png cut off") << png.first(png.size() - 12);
        QTest::newRow("png, signature only") << png.first(8);
        // Some JPEG decoders fill the missing part of a truncated picture and report success, so
        // completeness has to be judged separately from decoding.
        QTest::newRow("jpeg cut off") << jpeg.first(jpeg.size() / 2);
        QTest::newRow("text") << QByteArray("Screenshot? no.");
        QTest::newRow("empty") << QByteArray();
    }
    void incompleteOrForeignDataGivesNothing() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!ScreenshotWatcher::screenshotFromBytes(bytes));
    }

    void onlyRegularFilesAreRead() {
        test::TempDir dir;
        QVERIFY(test::writeFile(dir / "Screenshot.png", test::imageBytes({4, 4}, "PNG")));
        QVERIFY(ScreenshotWatcher::readScreenshotData(pathOf(dir / "Screenshot.png")));
        QVERIFY(!ScreenshotWatcher::readScreenshotData(pathOf(dir / "missing.png")));
        // A directory exists and has a path like a file does, so testing for existence alone would
        // not be enough here.
        QVERIFY(!ScreenshotWatcher::readScreenshotData(pathOf(dir.path())));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below
// it; without that include the meta-object code would be missing at link time.
TANDLE_QTEST_GUILESS_MAIN(ScreenshotRecognitionTest);
#include "ScreenshotRecognitionTest.moc"
