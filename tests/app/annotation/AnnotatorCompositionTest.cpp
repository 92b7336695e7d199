/*
 * Drives the composed popover, preview and annotation window with real key events, and checks
 * which picture reaches the editor and what comes back into the history. CompositionFixture fills
 * the store first, then compose() builds the panels; after that a test opens the popover, sends a
 * key to its window and looks at the annotator. The steps depend on their order: executor.drain()
 * follows the adds, and settle() follows a toggle or a key. Sizes tell the pictures apart, since
 * pngOf() paints them all the same colour.
 */
#include "support/PanelComposition.h"
#include "support/QtTestRegistry.h"
#include "tandle/annotation/ImageAnnotatorWindowController.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/preview/QuickLookPanel.h"
#include "tandle/preview/QuickLookWindowController.h"
#include "tandle/shell/PanelPresenter.h"
#include "tandle/toast/ToastPresenter.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <fstream>

using namespace tandle;
using namespace tandle::test;

namespace {

// Encodes through a buffer in memory, so the store is handed real PNG bytes that can be decoded
// again.
ImageData pngOf(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return ImageData(bytes.begin(), bytes.end());
}

// The panels as the program builds them, on a history in a temp folder whose newest item is a
// picture: the popover reaches the annotation window through the real item services.
struct CompositionFixture : PanelComposition {

    // The clock moves on between the two adds, so the picture is newer than the note and stands at
    // the front of the list, where annotateNewest() expects it.
    CompositionFixture() {
        environment.store.addText("a note", std::string("org.example.a"), std::string("A"));
        clock.advance(1);
        environment.store.addImage(pngOf(320, 200), std::string("org.example.b"), std::string("B"),
                                   std::nullopt, std::string("320×200"));
        executor.drain();
        compose();
    }
    // Ctrl+E in the popover on its newest row, a picture.
    ImageAnnotatorWindowController& annotateNewest() {
        // Toggling opens the panel only from its closed state, so call this on a fixture whose
        // popover is not showing.
        runtime->presenter().togglePanel(false);
        settle();
        PopoverPanel& popover = *runtime->presenter().panel();
        // QVERIFY returns without a value by default, which a function returning a reference can't
        // do. When the window never becomes active the key is not sent, and the callers' own check
        // of view() reports the failure.
        if (QTest::qWaitForWindowActive(&popover))
            QTest::keyClick(popover.windowHandle(), Qt::Key_E, Qt::ControlModifier);
        settle();
        return runtime->annotator();
    }
};

QStringList& loggedLines() {
    static QStringList lines;
    return lines;
}

// A Qt message handler is a plain function pointer and can't capture anything, hence the static
// list in loggedLines().
void keepLine(QtMsgType, const QMessageLogContext&, const QString& message) {
    loggedLines() << message;
}

} // namespace

class AnnotatorCompositionTest : public QObject {
    Q_OBJECT

private slots:
    void thePopoversAnnotateCommandOpensTheRealAnnotationWindow() {
        CompositionFixture f;
        QCOMPARE(f.environment.store.items.get().front().kind, ItemKind::image);
        f.runtime->presenter().togglePanel(false);
        f.settle();
        PopoverPanel& popover = *f.runtime->presenter().panel();
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        loggedLines().clear();
        // The handler is in place only around the key press, and the previous one goes back before
        // the checks: a failing QVERIFY leaves the function at once and would otherwise leave
        // keepLine installed for the tests after it.
        const QtMessageHandler previous = qInstallMessageHandler(keepLine);
        QTest::keyClick(popover.windowHandle(), Qt::Key_E, Qt::ControlModifier);
        f.settle();
        qInstallMessageHandler(previous);
        for (const QString& line : loggedLines())
            QVERIFY2(!line.contains(QStringLiteral("not available")), qPrintable(line));
        ImageAnnotatorWindowController& annotator = f.runtime->annotator();
        QVERIFY(annotator.window());
        QVERIFY(annotator.window()->isVisible());
        QCOMPARE(annotator.window()->accessibleName(), QStringLiteral("Annotate Screenshot"));
        QVERIFY(annotator.view());
        QCOMPARE(annotator.view()->currentImage().size(), QSize(320, 200));
        QVERIFY(annotator.view()->document().elements().empty());
        // Opening put the history panels away.
        QVERIFY(!popover.isVisible());
    }

    // A screenshot whose stored copy is gone or unreadable opens from the file it was taken
    // from; here that file is larger than the stored copy, to tell them apart.
    void aLostStoredPictureOpensTheScreenshotFile_data() {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("stored picture deleted") << false;
        QTest::newRow("stored picture unreadable") << true;
    }
    void aLostStoredPictureOpensTheScreenshotFile() {
        QFETCH(bool, unreadable);
        CompositionFixture f;
        // Three sizes are in play: 64×40 for this original, 32×20 for the stored copy and 320×200
        // for the fixture's own picture. The size the editor shows at the end therefore names its
        // source.
        const std::filesystem::path original = f.dir / "Screenshot 1.png";
        const ImageData bytes = pngOf(64, 40);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the store hears of its path.
        std::ofstream(original, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        f.clock.advance(1);
        f.environment.store.addImage(pngOf(32, 20), std::string("org.example.shot"),
                                     std::string("Shot"), original.string(), std::string("32×20"));
        f.executor.drain();
        const ClipboardItem shot = f.environment.store.items.get().front();
        // The path is fetched and checked while the stored copy still exists, so the damage below
        // surely hits the file the item uses.
        const std::optional<std::filesystem::path> stored = f.environment.store.imageURL(shot);
        QVERIFY(stored && std::filesystem::exists(*stored));
        // An overwritten file still exists but won't decode, so looking for the file alone is not
        // enough to choose the original.
        if (unreadable)
            std::ofstream(*stored, std::ios::trunc) << "not a picture";
        else
            std::filesystem::remove(*stored);

        ImageAnnotatorWindowController& annotator = f.annotateNewest();
        QVERIFY(annotator.view());
        QCOMPARE(annotator.view()->currentImage().size(), QSize(64, 40));
    }

    // Done & Copy while the images folder takes no file: the copy goes out and its row is made
    // all the same, held in memory until the folder takes it, and the user is told.
    void doneAndCopyIntoARefusingFolderKeepsTheImageAndSaysSo() {
        CompositionFixture f;
        ImageAnnotatorWindowController& annotator = f.annotateNewest();
        QVERIFY(annotator.view());
        // The folder is moved away only after the editor has loaded its picture. A plain file
        // under the folder's name makes every write below it fail, even for a user whom permission
        // bits would not stop.
        const auto images = f.environment.store.rootDirectory() / "images";
        std::filesystem::rename(images, f.dir / "images.away");
        std::ofstream(images) << "not a folder";
        const std::size_t before = f.environment.store.items.get().size();

        annotator.view()->doneAndCopy();
        f.settle();
        const auto& items = f.environment.store.items.get();
        QCOMPARE(items.size(), before + 1);
        // A copy, not a reference, so the id and file name stay usable while the retry below works
        // on the store.
        const ClipboardItem made = items.front();
        QCOMPARE(made.kind, ItemKind::image);
        QCOMPARE(made.sourceAppName, std::optional<std::string>("Screenshot"));
        QCOMPARE(made.imagePixelSize, std::optional<std::string>("320×200"));
        QVERIFY(f.environment.store.heldImage(made.id));
        QCOMPARE(f.toasts.model().message.get(),
                 QStringLiteral("Images can't be saved: the images folder can't be written; "
                                "they are kept and saved once it works again"));

        // The plain file has to go first, since a folder can't be renamed over it.
        std::filesystem::remove(images);
        std::filesystem::rename(f.dir / "images.away", images);
        f.environment.store.retryPendingWrites();
        f.executor.drain();
        // Both halves matter: the held bytes are let go, and the file is there under the name the
        // row was given while the write was failing.
        QVERIFY(!f.environment.store.heldImage(made.id));
        QVERIFY(std::filesystem::exists(images / *made.imageFilename));
    }

    // The preview decodes a large picture reduced; annotating from it edits the whole picture.
    void annotatingFromThePreviewEditsTheFullResolution() {
        CompositionFixture f;
        f.clock.advance(1);
        f.environment.store.addImage(pngOf(2600, 1300), std::string("org.example.c"),
                                     std::string("C"), std::nullopt, std::string("2600×1300"));
        f.executor.drain();
        f.runtime->presenter().togglePanel(false);
        f.settle();
        PopoverPanel& popover = *f.runtime->presenter().panel();
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        QTest::keyClick(popover.windowHandle(), Qt::Key_Space);
        f.settle();
        QuickLookWindowController& preview = f.runtime->preview();
        QVERIFY(preview.isVisible());
        // Shows that the preview really holds a reduced picture; without this the full size
        // checked at the end would prove nothing.
        QCOMPARE(preview.viewModel().loadedImage.get().width(),
                 QuickLookViewModel::fittedImagePixels);
        // This key goes to the preview's window, not the popover's, so the command starts from the
        // reduced picture.
        QTest::keyClick(preview.window()->windowHandle(), Qt::Key_E, Qt::ControlModifier);
        f.settle();
        ImageAnnotatorWindowController& annotator = f.runtime->annotator();
        QVERIFY(annotator.view());
        QCOMPARE(annotator.view()->currentImage().size(), QSize(2600, 1300));
    }
};

TANDLE_QTEST_MAIN(AnnotatorCompositionTest);
#include "AnnotatorCompositionTest.moc"
