/*
 * Checks what the monitor puts on the clipboard when stored records are copied, one at a time or
 * several together, and when it must leave the clipboard as it was. Records go in through the
 * history store, the monitor copies them, and the tests then read the fake clipboard's list of
 * writes, the toast text and the store. Large texts pass through a queued executor, so a test
 * decides when a background read, a main-queue turn or a clock step happens. Some tests reopen the
 * store first, because a long text is then listed cut and the copy has to fetch the whole of it.
 */
#include "MonitorFixture.h"
#include "support/QtTestRegistry.h"

#include "tandle/platform/DefaultsKeys.h"

#include <QApplication>
#include <QTest>

#include <fstream>

using namespace tandle;
using namespace tandle::test;

// Lets the delimiter travel in a QVariant, which the typed test column and QFETCH below rely on.
// It stands outside any namespace, as the macro requires.
Q_DECLARE_METATYPE(tandle::PasteDelimiter)

namespace {

// Records made through the store, as the views hand them to the writers.
struct WriterFixture : MonitorFixture {
    QByteArray png = encoded(12, 8, "png");

    // Returns a copy of the front of the list, so it counts on the store putting the newest record
    // first. Later changes to the store do not reach the returned item.
    ClipboardItem text(const std::string& value) {
        store.addText(value, "org.example.Editor", "Editor");
        return store.items.get().front();
    }
    ClipboardItem image(std::optional<std::string> originalPath,
                        const char* source = "org.example.Paint") {
        // The size grows with the number of records, 12 for an empty store and 13 after one, so
        // images added in one test differ in their bytes.
        const QByteArray unique = encoded(12 + int(store.items.get().size()), 8, "png");
        store.addImage(ImageData(unique.begin(), unique.end()), source, "Paint", originalPath,
                       "12×8");
        return store.items.get().front();
    }
    // The file is really created in the fixture's directory before its path is added.
    ClipboardItem file(const std::string& name) {
        const auto path = dir / name;
        std::ofstream(path) << "contents";
        store.addFile(path, "org.example.Files", "Files");
        return store.items.get().front();
    }
    // The one write the clipboard has seen.
    const ClipboardWrite& written() const { return *clipboard.record.back(); }
    // Empty as long as no toast has been asked for, which is how tests check that a copy stayed
    // silent.
    QString toast() const { return toasts.model().message.get(); }
};

// Built by hand and not through the store: only the kind is set, so there is no text, path or
// stored file for a writer to find.
ClipboardItem withoutContent(ItemKind kind) {
    ClipboardItem item;
    item.kind = kind;
    return item;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the rows for
// the test of the same name. Each test builds its own fixture, so none depends on another's
// records or clipboard.
class ClipboardWritersTest : public QObject {
    Q_OBJECT

private slots:
    void copyItemWritesTheWholeTextOfATruncatedRecord() {
        WriterFixture f;
        // The characters of several bytes sit after the 600 plain ones, so the comparison fails if
        // the tail is lost or badly decoded.
        const std::string longText = std::string(600, 'a') + " — שלום 🌱";
        f.text(longText);
        const auto reopened = f.reopenStore();
        const ClipboardItem truncated = reopened->items.get().front();
        QVERIFY(truncated.isTextTruncated);
        // Nothing is drained after this call, so a text of this size has to be written before it
        // returns.
        f.monitor->copyItem(truncated, *reopened);
        QCOMPARE(f.clipboard.record.size(), std::size_t(1)); // written, never cleared first
        QCOMPARE(f.written().text, std::optional(QString::fromStdString(longText)));
        QCOMPARE(f.toast(), QStringLiteral("Text copied"));
    }

    // A large text is read off the main thread: written once read, not during the call.
    void copyItemWritesALargeTextOnceReadInTheBackground() {
        WriterFixture f;
        std::string large;
        while (large.size() <= std::size_t(HistoryStore::largeTextBytes))
            large += "a line of a large log, שלום 🌱\n";
        // The loop above stops at the first size over the limit, so the text is just large enough
        // to take the background path.
        f.text(large);
        f.executor.drain(); // the store's copy of the large text's log into the file
        const auto reopened = f.reopenStore();
        const ClipboardItem listed = reopened->items.get().front();
        QVERIFY(listed.isTextTruncated);
        f.monitor->copyItem(listed, *reopened);
        // The call has only queued the read: no write yet, and exactly one background job waiting.
        QVERIFY(f.clipboard.record.empty());
        QCOMPARE(f.executor.pendingBackground(), std::size_t(1));
        f.executor.drain();
        QCOMPARE(f.clipboard.record.size(), std::size_t(1));
        QCOMPARE(f.written().text, std::optional(QString::fromStdString(large)));
        QCOMPARE(f.toast(), QStringLiteral("Text copied"));
    }

    // A text of several pieces is put in the clipboard's form a piece at a time, exactly as a
    // whole; the end of the program stops that conversion between two pieces and nothing is
    // written.
    void largeTextConversionStopsAtTheEndAndWritesNothing() {
        WriterFixture f;
        std::string large;
        // Each added line is 37 bytes of UTF-8, an odd length, so cuts at a regular power of two
        // would land at shifting places in the line, at times inside a character.
        while (large.size() < 3 * 1024 * 1024 + 100) // characters of 1 to 4 bytes cut by pieces
            large += "a line of a large log, \u05E9\u05DC\u05D5\u05DD \U0001F331\n";
        const ClipboardItem listed = f.text(large);
        // Finishes the store's own work first, so that the single pending job counted below is the
        // conversion.
        f.executor.drain();
        int asked = 0;
        // Copies the large text, the end as `ending` says once the text has been read.
        const auto copyWhileEnding = [&](std::function<bool()> ending) {
            asked = 0;
            f.monitor->copyItem(listed, f.store);
            f.executor.runBackground(); // the read, if the text is listed cut
            f.executor.runMain();       // the conversion starts
            QCOMPARE(f.executor.pendingBackground(), std::size_t(1));
            // Set only once the conversion is queued, so the count covers the conversion and not
            // the read before it.
            f.executor.ending = std::move(ending);
            f.executor.drain();
            f.executor.ending = nullptr;
        };

        // Never ends the program and only counts, which gives the number of questions a full
        // conversion asks.
        copyWhileEnding([&asked] {
            ++asked;
            return false;
        });
        QCOMPARE(f.clipboard.record.size(), std::size_t(1));
        QVERIFY(f.written().text == QString::fromStdString(large));
        const int wholeConversion = asked;
        // The run below stops at its third question. A full conversion must therefore ask at least
        // four, or the two counts could be equal and the last check would prove nothing.
        QVERIFY(wholeConversion >= 4);

        // Answers no to questions one and two and yes from the third on, so the conversion is cut
        // off after it has begun.
        copyWhileEnding([&asked] { return ++asked > 2; });
        QCOMPARE(f.clipboard.record.size(), std::size_t(1)); // nothing more written
        QVERIFY(asked < wholeConversion); // stopped: the rest was never converted
    }

    // The last copy asked for is the one the clipboard keeps: a large text still being read
    // when another item is copied is not written after it.
    void aLaterCopyWinsOverALargeTextStillBeingRead() {
        WriterFixture f;
        std::string large;
        while (large.size() <= std::size_t(HistoryStore::largeTextBytes))
            large += "large ";
        f.text(large);
        f.text("small");
        f.executor.drain(); // the large copy's row is written apart, then the small one
        const auto reopened = f.reopenStore();
        // Copied within the same second, the two may list in either order.
        const std::vector<ClipboardItem>& listed = reopened->items.get();
        QCOMPARE(listed.size(), std::size_t(2));
        // Only the large record is listed cut, so that flag tells the two apart whatever their
        // order.
        const bool largeFirst = listed[0].isTextTruncated;
        const ClipboardItem listedLarge = listed[largeFirst ? 0 : 1];
        const ClipboardItem small = listed[largeFirst ? 1 : 0];
        QCOMPARE(small.text, std::optional<std::string>("small"));
        QVERIFY(listedLarge.isTextTruncated);
        f.monitor->copyItem(listedLarge, *reopened);
        f.monitor->copyItems({small}, *reopened, PasteDelimiter::newline, false);
        // Runs the large read only now, after the small text was asked for; its result has to be
        // dropped, leaving one write.
        f.executor.drain();
        QCOMPARE(f.clipboard.record.size(), std::size_t(1));
        QCOMPARE(f.written().text, std::optional(QStringLiteral("small")));

        // A change made by another program meanwhile wins too.
        f.monitor->copyItem(listedLarge, *reopened);
        // A simulated copy is not added to the list of writes, so the size stays at 1, from the
        // small text, unless the large one is written after all.
        f.clipboard.simulateCopy(ClipboardContents{}); // another program copied meanwhile
        f.executor.drain();
        QCOMPARE(f.clipboard.record.size(), std::size_t(1));
    }

    void copyItemOfAnImageOffersItsBytesPathAndFile_data() {
        QTest::addColumn<bool>("fromScreenshot");
        QTest::newRow("screenshot with its own path") << true;
        QTest::newRow("copied image: the stored file") << false;
    }
    void copyItemOfAnImageOffersItsBytesPathAndFile() {
        QFETCH(bool, fromScreenshot);
        WriterFixture f;
        // The test never creates this file: the path is offered as it was recorded, while the
        // bytes come from the stored image.
        const std::string shot = (f.dir / "Screenshot 1.png").string();
        const ClipboardItem item = f.image(fromScreenshot ? std::optional(shot) : std::nullopt);
        const auto stored = f.store.imageURL(item);
        QVERIFY(stored);
        QFile file(QString::fromStdString(stored->string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        f.monitor->copyItem(item, f.store);
        const ClipboardWrite& w = f.written();
        const QString path = QString::fromStdString(fromScreenshot ? shot : stored->string());
        QCOMPARE(w.png, file.readAll());
        // The TIFF is made when a reader asks for it, not at the write.
        QVERIFY(w.tiff.isEmpty() && w.makeTiff);
        const QByteArray tiff = w.makeTiff();
        // A TIFF opens with its byte order, II for little-endian or MM for big-endian.
        QVERIFY(tiff.startsWith("II*") || tiff.startsWith("MM"));
        // The two formats differ in bytes, so the decoded pictures are compared.
        QCOMPARE(QImage::fromData(tiff, "TIFF"), QImage::fromData(w.png, "PNG"));
        QCOMPARE(w.text, std::optional(path));
        QCOMPARE(w.fileUrls, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(f.toast(), QStringLiteral("Image copied"));
    }

    void copyItemOfAFileWritesItsUrl() {
        WriterFixture f;
        const ClipboardItem item = f.file("report é.txt");
        f.monitor->copyItem(item, f.store);
        QCOMPARE(f.written().fileUrls,
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(*item.filePath))});
        // Unlike an image, a file is not offered as a path in text as well.
        QVERIFY(!f.written().text);
        QCOMPARE(f.toast(), QStringLiteral("File copied"));
    }

    void toastCarriesTheLabelOnlyWhenAskedFor() {
        WriterFixture f;
        const ClipboardItem item = f.text("labelled");
        f.monitor->copyItem(item, f.store, QStringLiteral("2/5"), false);
        // Gives a toast queued by mistake the turn it would need to appear.
        f.executor.runMain();
        QVERIFY(!f.toasts.model().visible.get());
        QVERIFY(f.toast().isEmpty());
        f.monitor->copyItem(item, f.store, QStringLiteral("2/5"), true);
        QCOMPARE(f.toast(), QStringLiteral("Text copied \u00B7 2/5"));
        f.executor.runMain(); // the toast fades in on the next turn of the main queue
        QVERIFY(f.toasts.model().visible.get());
    }

    void failedCopyLeavesTheClipboardAlone_data() {
        // The kind travels as an int and is cast back in the test, which spares a metatype for the
        // enum.
        QTest::addColumn<int>("kind");
        QTest::newRow("text without text") << int(ItemKind::text);
        QTest::newRow("image without stored file") << int(ItemKind::image);
        QTest::newRow("file without path") << int(ItemKind::file);
    }
    void failedCopyLeavesTheClipboardAlone() {
        QFETCH(int, kind);
        WriterFixture f;
        // Gives the clipboard something to lose: clearing it before finding out that the item is
        // empty would change the count and the text.
        f.clipboard.simulateCopy(MonitorFixture::text("the user's own copy"));
        const auto count = f.clipboard.count;
        f.monitor->copyItem(withoutContent(ItemKind(kind)), f.store);
        QVERIFY(f.clipboard.record.empty());
        QCOMPARE(f.clipboard.count, count);
        QCOMPARE(f.clipboard.contents.string, std::optional<QString>("the user's own copy"));
        QVERIFY(f.toast().isEmpty());
        QVERIFY(f.monitor->lastChangeCount() != count); // not adopted: it is theirs
    }

    void imageWhoseFileCannotBeReadLeavesTheClipboardAlone() {
        WriterFixture f;
        const ClipboardItem item = f.image(std::nullopt);
        // The record stays in the store while its file goes, so the copy fails on reading and not
        // for want of a path.
        std::filesystem::remove(*f.store.imageURL(item));
        f.monitor->copyItem(item, f.store);
        QVERIFY(f.clipboard.record.empty());
        QVERIFY(f.toast().isEmpty());
    }

    void copyItemsOfImagesAndFilesWritesTheirFilesThenMergesWithAText() {
        WriterFixture f;
        const std::string shot = (f.dir / "shot.png").string();
        // Braces evaluate left to right, so the records are made in the order listed.
        std::vector<ClipboardItem> items{f.image(shot), f.image(std::nullopt), f.file("notes.md")};
        const auto storedSecond = f.store.imageURL(items[1])->string();
        // With only images and files the result is a list of URLs: the original path where there
        // is one, otherwise the stored file.
        f.monitor->copyItems(items, f.store, PasteDelimiter::newline);
        QCOMPARE(f.written().fileUrls,
                 (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(shot)),
                              QUrl::fromLocalFile(QString::fromStdString(storedSecond)),
                              QUrl::fromLocalFile(QString::fromStdString(*items[2].filePath))}));
        QCOMPARE(f.toast(), QStringLiteral("3 items copied"));

        // One text among the items is enough to turn the whole copy into joined text, with no
        // URLs. The toast still counts all four items although only three parts are joined.
        items.push_back(f.text("tail"));
        f.monitor->copyItems(items, f.store, PasteDelimiter::newline);
        // The image without an original path has no text of its own and is skipped.
        QCOMPARE(f.written().text, std::optional(QString::fromStdString(
                                       shot + "\n" + *items[2].filePath + "\ntail")));
        QVERIFY(f.written().fileUrls.isEmpty());
        QCOMPARE(f.toast(), QStringLiteral("4 items merged & copied"));
    }

    void copyItemsJoinsTextsWithEachDelimiter_data() {
        QTest::addColumn<PasteDelimiter>("delimiter");
        QTest::addColumn<QString>("expected");
        // Newline, space and tab are joined bare, while comma and semicolon are followed by a
        // space.
        QTest::newRow("newline") << PasteDelimiter::newline << "один\nمرحبا 🌍";
        QTest::newRow("comma") << PasteDelimiter::comma << "один, مرحبا 🌍";
        QTest::newRow("space") << PasteDelimiter::space << "один مرحبا 🌍";
        QTest::newRow("tab") << PasteDelimiter::tab << "один\tمرحبا 🌍";
        QTest::newRow("semicolon") << PasteDelimiter::semicolon << "один; مرحبا 🌍";
    }
    void copyItemsJoinsTextsWithEachDelimiter() {
        QFETCH(PasteDelimiter, delimiter);
        QFETCH(QString, expected);
        WriterFixture f;
        const ClipboardItem first = f.text("один");
        const ClipboardItem second = f.text("مرحبا 🌍");
        // The older record is passed first although the store lists the newer one first: the
        // joined order is that of the argument.
        f.monitor->copyItems({first, second}, f.store, delimiter, false);
        QCOMPARE(f.written().text, std::optional(expected));
        QVERIFY(f.toast().isEmpty());
    }

    void copyItemsOfImagesWithoutStoredFilesFallsBackToTheirPaths() {
        WriterFixture f;
        // The copies are taken before any path is set, so b keeps neither a stored file nor a path
        // and is left out of the text.
        ClipboardItem a = withoutContent(ItemKind::image), b = a, c = a;
        a.originalPath = "/shots/a.png";
        c.originalPath = "/shots/c.png";
        f.monitor->copyItems({a, b, c}, f.store, PasteDelimiter::comma);
        QCOMPARE(f.written().text, std::optional<QString>("/shots/a.png, /shots/c.png"));
        QCOMPARE(f.toast(), QStringLiteral("3 items merged & copied")); // skipped ones count
    }

    void copyItemsWithNothingToWriteLeavesTheClipboardAlone() {
        WriterFixture f;
        f.clipboard.simulateCopy(MonitorFixture::text("keep me"));
        f.monitor->copyItems({}, f.store, PasteDelimiter::newline);
        // A list whose items all lack content is treated like the empty list above: no write and
        // no toast.
        f.monitor->copyItems({withoutContent(ItemKind::image), withoutContent(ItemKind::file)},
                             f.store, PasteDelimiter::newline);
        QVERIFY(f.clipboard.record.empty());
        QCOMPARE(f.clipboard.contents.string, std::optional<QString>("keep me"));
        QVERIFY(f.toast().isEmpty());
    }

    void writesAreAdoptedAndPreviewed() {
        WriterFixture f;
        const ClipboardItem doc = f.file("doc.txt");
        const ClipboardItem pic = f.image(std::nullopt);
        f.monitor->start();
        f.monitor->copyItems({doc, pic}, f.store, PasteDelimiter::newline, false);
        f.clipboard.answerReads();
        const auto before = f.store.items.get();
        // The monitor must recognise its own write as already seen. A second poll would show a
        // record that arrives one poll late.
        f.poll();
        f.poll();
        QCOMPARE(f.store.items.get(), before); // nothing recorded, nothing moved
        // Exactly one preview, named after the first item copied and carrying the number of items,
        // 2.
        QCOMPARE(f.previews, std::vector{PasteboardPreview::makeFile("doc.txt", 2)});
    }

    void dragOutRemovesOnlyScreenshotItemsWhenAskedTo_data() {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("hasPath");
        QTest::addColumn<bool>("removed");
        // Uses the monitor's own constant, so the rows follow it if the identifier changes.
        const QString shot = ClipboardMonitor::screenshotSourceBundleID;
        QTest::newRow("setting off") << false << shot << true << false;
        QTest::newRow("screenshot") << true << shot << true << true;
        // The path decides only whether a file is trashed; the record goes either way.
        QTest::newRow("screenshot without path") << true << shot << false << true;
        QTest::newRow("image from another app") << true << "org.example.Paint" << true << false;
    }
    void dragOutRemovesOnlyScreenshotItemsWhenAskedTo() {
        QFETCH(bool, setting);
        QFETCH(QString, source);
        QFETCH(bool, hasPath);
        QFETCH(bool, removed);
        WriterFixture f;
        f.defaults->set(defaults::deleteScreenshotAfterPaste, setting);
        std::vector<std::filesystem::path> trashed;
        // Stands in for the real trashing, so no file is touched and the paths can be checked.
        f.monitor->trashScreenshot = [&](const std::filesystem::path& p) { trashed.push_back(p); };
        const std::string path = "/shots/Screenshot.png";
        const ClipboardItem item =
            f.image(hasPath ? std::optional(path) : std::nullopt, qPrintable(source));
        f.monitor->removeScreenshotAfterPaste(item, f.store);
        // The bool becomes 0 or 1: only the plain screenshot row expects one path. It is checked
        // before the clock moves, so the file is trashed at once while the record waits.
        QCOMPARE(trashed.size(), std::size_t(removed && hasPath));
        if (!trashed.empty())
            QCOMPARE(trashed.front(), std::filesystem::path(path));
        // At 2.9 the record must still be listed in every row; the further 0.1 reaches 3.0, when
        // it is removed if the row says so.
        f.executor.advance(2.9);
        QCOMPARE(f.store.items.get().size(), std::size_t(1));
        f.executor.advance(0.1);
        QCOMPARE(f.store.items.get().size(), std::size_t(removed ? 0 : 1));
    }
};

TANDLE_QTEST_MAIN(ClipboardWritersTest);
#include "ClipboardWritersTest.moc"
