/*
 * Writes items to the real clipboard class, reads them back and compares them with what
 * FakeClipboard reports for the same item, so that tests built on the fake can rely on it. read()
 * turns the callback into a plain return value by running the event loop until the answer comes.
 * The change count is checked too: each write or clear moves it by one.
 */
#include "support/QtTestRegistry.h"
#include "tandle/platform/X11Clipboard.h"

#include "support/FakeClipboard.h"

#include <QGuiApplication>
#include <QTest>

using namespace tandle;
using namespace std::chrono_literals;

// Lets the type travel in a QVariant, which the test data column and QFETCH need.
Q_DECLARE_METATYPE(ClipboardWrite)

// Without an X server (the offscreen platform of the app tests) the clipboard lives inside the
// process; the same class serves it, and the fake must read back what the real one does.
class X11ClipboardOffscreenTest : public QObject {
    Q_OBJECT

    std::optional<ClipboardContents> read(Clipboard& clipboard) {
        std::optional<ClipboardContents> got;
        clipboard.readContents(1000ms, [&](ClipboardContents c) { got = std::move(c); });
        // An answer that arrives too early is turned into no answer, so the caller's QVERIFY(got)
        // fails for it just as for one that never comes.
        if (got)
            return std::nullopt; // answered inside the call: the contract says later
        (void)QTest::qWaitFor([&] { return got.has_value(); }, 5000);
        return got;
    }

private slots:
    void ownWriteReadsBackLikeTheFake_data() {
        QTest::addColumn<ClipboardWrite>("item");
        // The space and the Arabic name check that file URLs keep characters that need
        // percent-encoding.
        const QList<QUrl> files{QUrl::fromLocalFile("/tmp/a b.png"),
                                QUrl::fromLocalFile(QString::fromUtf8("/tmp/صورة.png"))};
        QTest::newRow("text") << ClipboardWrite{.text = QString::fromUtf8("héllo 👋 שלום")};
        QTest::newRow("empty text") << ClipboardWrite{.text = QString()};
        QTest::newRow("image with its path")
            << ClipboardWrite{QString("/tmp/a b.png"), "PNGDATA", "TIFFDATA", {files[0]}, {}};
        QTest::newRow("image data alone") << ClipboardWrite{.png = "PNGDATA", .tiff = "TIFFDATA"};
        // The bytes exist only once the function is called, so this row passes only if reading
        // back really yields them.
        QTest::newRow("image with a TIFF made when asked")
            << ClipboardWrite{.png = "PNGDATA", .makeTiff = [] { return QByteArray("TIFFDATA"); }};
        QTest::newRow("files") << ClipboardWrite{.fileUrls = files};
    }

    void ownWriteReadsBackLikeTheFake() {
        QFETCH(ClipboardWrite, item);
        X11Clipboard clipboard;
        // The starting count is not assumed to be zero; only the step is compared.
        const std::int64_t before = clipboard.changeCount();
        clipboard.write(item);
        QCOMPARE(clipboard.changeCount(), before + 1);
        const auto got = read(clipboard);
        QVERIFY(got);
        const ClipboardContents expected = test::FakeClipboard::contentsOf(item);
        QCOMPARE(got->types, expected.types);
        QCOMPARE(got->fileUrls, expected.fileUrls);
        QCOMPARE(got->png, expected.png);
        QCOMPARE(got->tiff, expected.tiff);
        QCOMPARE(got->string, expected.string);
    }

    void clearMovesTheCountAndEmptiesTheClipboard() {
        X11Clipboard clipboard;
        // Something is written first so that clear() has content to remove; the count is taken
        // after it, leaving the step to clear() alone.
        clipboard.write({.text = QString("x")});
        const std::int64_t before = clipboard.changeCount();
        clipboard.clear();
        QCOMPARE(clipboard.changeCount(), before + 1);
        const auto got = read(clipboard);
        QVERIFY(got);
        // A cleared clipboard still answers: the contents arrive, but with no types and no string.
        QVERIFY(got->types.isEmpty());
        QVERIFY(!got->string);
    }
};

TANDLE_QTEST_MAIN(X11ClipboardOffscreenTest);
#include "X11ClipboardOffscreenTest.moc"
