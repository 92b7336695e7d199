/*
 * Checks what leaves the annotator: the PNG that Save As writes, the PNG and TIFF that Done & Copy
 * puts on the clipboard, and the messages and close requests that go with them. The tests open an
 * image in an AnnotatorFixture, change its document, call the view's action and then read the
 * fixture's chooser, clipboard, toasts and close counter. The chooser's answer has to be set
 * before saveImage(), since the outcome is read as soon as that call returns. Recording the copied
 * image is queued work, so it shows only after executor.runMain().
 */
#include "AnnotationViewFixture.h"
#include "AnnotatorFixture.h"
#include "support/QtTestRegistry.h"
#include "support/TempHome.h"
#include "tandle/annotation/AnnotatedImageData.h"
#include "tandle/annotation/AnnotationCanvasView.h"
#include "tandle/annotation/ImageAnnotationRenderer.h"
#include "tandle/annotation/InlineCanvasTextField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QRegularExpression>
#include <QTest>

#include <fstream>

using namespace tandle;
using annotation_view_test::mark;
using tandle::test::AnnotatorFixture;

namespace {

// Joins the name to the fixture's folder and creates nothing, so the name may also point below a
// folder that cannot exist, as "blocked/shot.png" does.
QString pathIn(const AnnotatorFixture& f, const char* name) {
    return QString::fromStdString((f.dir / name).string());
}

// A missing file, or one in another format, gives a null image, so the callers' size comparisons
// fail instead of accepting, say, a JPEG under a .png name.
QImage readImage(const QString& path) {
    QImageReader reader(path);
    if (QString::fromLatin1(reader.format()) != QLatin1String("png"))
        return {};
    return reader.read();
}

// Bytes that hold no readable image give a null image of size 0 x 0, which the size checks then
// reject.
QImage decoded(const QByteArray& bytes) {
    return QImage::fromData(bytes);
}

// Starts a callout at `at` with the text tool and types `text` into its field.
void typeCallout(AnnotatorFixture& f, QPoint at, const QString& text) {
    // The tool has to be chosen before the click, because the click does what the active tool
    // says.
    f.document().activeTool.set(AnnotationTool::text);
    QTest::mouseClick(f.view->canvas(), Qt::LeftButton, {}, at);
    f.executor.runMain();
    // Beyond ASCII, text reaches the field through the input method.
    QInputMethodEvent composed;
    // The whole text arrives as one commit, and no Return follows: the callout is still being
    // typed when this returns, which the callers rely on.
    composed.setCommitString(text);
    QApplication::sendEvent(f.view->canvas()->textField(), &composed);
}

} // namespace

// The slots share no members: a fixture is local to its test, so the tests can run alone or in
// another order.
class ImageAnnotatorSavingTest : public QObject {
    Q_OBJECT

private slots:
    void saveAsOffersAPngNamedAfterTheTimeAndWritesTheAnnotatedImage() {
        AnnotatorFixture f;
        // The fraction shows that the name takes whole seconds by cutting: 1734180000.75 gives
        // 1734180000, where rounding would give 1734180001.
        f.clock.set(Date{1'734'180'000.75});
        f.open(AnnotatorFixture::image(400, 300));
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        // Only the outline is drawn: the left side runs through x = 20, so pixel (20, 60) turns
        // blue, while (60, 60) in the middle stays white.
        f.document().addElement(mark(AnnotationTool::rectangle, {20, 20}, {100, 100}, "#0000FF"));
        const QString target = pathIn(f, "annotated.png");
        f.chooser.answer = target;
        f.view->saveImage();
        QCOMPARE(f.chooser.requests.size(), 1);
        QCOMPARE(f.chooser.requests.front().suggestedName,
                 QStringLiteral("Screenshot_1734180000.png"));
        QVERIFY(QRegularExpression("^Screenshot_\\d{10}\\.png$")
                    .match(f.chooser.requests.front().suggestedName)
                    .hasMatch());
        QCOMPARE(f.chooser.requests.front().nameFilter, QStringLiteral("PNG image (*.png)"));
        QCOMPARE(f.chooser.requests.front().defaultSuffix, QStringLiteral("png"));
        // With the editor as the key window the chooser belongs to it.
        QCOMPARE(f.chooser.parents.front().data(), f.view->window());
        const QImage saved = readImage(target);
        QCOMPARE(saved.size(), QSize(400, 300));
        QCOMPARE(saved.pixelColor(20, 60), QColor(Qt::blue));
        QCOMPARE(saved.pixelColor(60, 60), QColor(Qt::white));
        // The message gives the file's name without its folder. The editor stays open after a
        // save, unlike after Done & Copy.
        QCOMPARE(f.toastsShown,
                 (std::vector<std::pair<QString, double>>{{"Saved to annotated.png", 2.5}}));
        QCOMPARE(f.closes, 0);
    }

    // Save As opens in the Pictures folder, not wherever the program was started.
    void saveAsOpensInThePicturesFolder() {
        test::TempHome home;
        // Made before the editor opens, so the folder is there when the start folder is chosen.
        std::filesystem::create_directories(home.home() / "Pictures");
        AnnotatorFixture f;
        f.open();
        // No answer stands for a cancelled chooser; the request is recorded all the same and can
        // be examined.
        f.chooser.answer = std::nullopt;
        f.view->saveImage();
        QCOMPARE(f.chooser.requests.size(), 1);
        QCOMPARE(f.chooser.requests.front().startFolder,
                 std::optional(QString::fromStdString((home.home() / "Pictures").string())));
    }

    void aCancelledChooserWritesAndShowsNothing() {
        AnnotatorFixture f;
        f.open();
        f.chooser.answer = std::nullopt;
        f.view->saveImage();
        QCOMPARE(f.chooser.requests.size(), 1);
        // Cancelling is not a failure: a write that fails shows a message, this does not.
        QVERIFY(f.toastsShown.empty());
        QVERIFY(f.clipboard.record.empty());
        QCOMPARE(f.closes, 0);
    }

    void savingReplacesAnExistingFileWhole() {
        AnnotatorFixture f;
        f.open(AnnotatorFixture::image(40, 30));
        const QString target = pathIn(f, "old.png");
        // Far longer than the PNG of a 40 x 30 image. Had the save written over the start without
        // cutting the rest, the file would still be 100000 bytes long. The stream is a temporary,
        // so it is flushed and closed at the end of this statement.
        std::ofstream(target.toStdString()) << std::string(100000, 'x');
        f.chooser.answer = target;
        f.view->saveImage();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.size() < 100000);
        QCOMPARE(readImage(target).size(), QSize(40, 30));
    }

    void aFailedWriteIsToldAndLeavesNothingBehind() {
        AnnotatorFixture f;
        f.open(AnnotatorFixture::image(40, 30));
        // A file where the folder should be: nothing can be written under it.
        std::ofstream((f.dir / "blocked").string()) << "a file";
        f.chooser.answer = pathIn(f, "blocked/shot.png");
        f.view->saveImage();
        QVERIFY(!QFile::exists(pathIn(f, "blocked/shot.png")));
        QCOMPARE(f.toastsShown, (std::vector<std::pair<QString, double>>{
                                    {"Failed to save annotated image", 2.0}}));
        QCOMPARE(f.closes, 0);
    }

    void aPendingCropBoxLimitsTheSavedAndTheCopiedImage() {
        AnnotatorFixture f;
        f.open(AnnotatorFixture::image(400, 300));
        // The box is only set, not applied. A 400 x 300 image is shown at its own size, so 60 x 40
        // points are 60 x 40 pixels in both outputs.
        f.document().setCropRect(Rect::make(10, 20, 60, 40));
        f.chooser.answer = pathIn(f, "cropped.png");
        f.view->saveImage();
        QCOMPARE(readImage(pathIn(f, "cropped.png")).size(), QSize(60, 40));
        f.view->doneAndCopy();
        QCOMPARE(decoded(f.clipboard.contents.png).size(), QSize(60, 40));
    }

    void aCalloutBeingTypedIsInTheOutput() {
        AnnotatorFixture f;
        f.open(AnnotatorFixture::image(400, 300));
        // The same image drawn without elements, as the picture to differ from.
        const QImage blank = ImageAnnotationRenderer::render(f.view->currentImage(), {},
                                                             std::nullopt, Size{400, 300});
        typeCallout(f, {100, 100}, QStringLiteral("Hallo مرحبا"));
        QVERIFY(f.document().isEditingText());
        f.chooser.answer = pathIn(f, "callout.png");
        f.view->saveImage();
        // Saving first ends the typing and turns the field's text into an element; otherwise the
        // words on the screen would be lacking in the file.
        QVERIFY(!f.document().isEditingText());
        QCOMPARE(f.document().elements().size(), std::size_t(1));
        QCOMPARE(f.document().elements().front().text, std::string("Hallo مرحبا"));
        // Both sides are brought to one format, because QImage also calls images of different
        // formats unequal, and the check would then pass without any callout.
        const QImage saved = readImage(pathIn(f, "callout.png"))
                                 .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
        QVERIFY(saved != blank.convertToFormat(QImage::Format_RGBA8888_Premultiplied));

        // Done & Copy has to take in the open field as well. The new element goes behind the
        // first, so back() finds it.
        typeCallout(f, {100, 200}, QStringLiteral("🌱 zweite"));
        f.view->doneAndCopy();
        QCOMPARE(f.document().elements().size(), std::size_t(2));
        QCOMPARE(f.document().elements().back().text, std::string("🌱 zweite"));
    }

    void doneAndCopyWritesOnePngAndTiffItemRecordsOneScreenshotAndCloses() {
        AnnotatorFixture f;
        f.monitor->start();
        f.open(AnnotatorFixture::image(400, 300));
        f.document().addElement(mark(AnnotationTool::oval, {50, 50}, {150, 120}));
        f.view->doneAndCopy();
        QCOMPARE(f.clipboard.record.size(), std::size_t(1));
        const ClipboardWrite& written = *f.clipboard.record.front();
        QCOMPARE(decoded(written.png).size(), QSize(400, 300));
        // The TIFF is not encoded with the write: the item carries a function that makes it when
        // called.
        QVERIFY(written.tiff.isEmpty() && written.makeTiff);
        QCOMPARE(decoded(written.makeTiff()).size(), QSize(400, 300));
        QVERIFY(!written.text);
        QVERIFY(written.fileUrls.isEmpty());
        // The monitor adopted its own write.
        QCOMPARE(f.monitor->lastChangeCount(), f.clipboard.changeCount());
        QCOMPARE(f.toastsShown,
                 (std::vector<std::pair<QString, double>>{
                     {QStringLiteral("✨ Annotated image copied to clipboard!"), 2.5}}));
        QCOMPARE(f.closes, 1);
        // Recorded by a task after the action has returned.
        QCOMPARE(f.recorded(), std::size_t(0));
        f.executor.runMain();
        QCOMPARE(f.recorded(), std::size_t(1));
        const ClipboardItem item = f.store.items.get().front();
        QCOMPARE(item.kind, ItemKind::image);
        // The history item names the screenshot tool as its source, although the editor made the
        // write.
        QCOMPARE(item.sourceBundleID, std::optional<std::string>("com.apple.screencapture"));
        QCOMPARE(item.sourceAppName, std::optional<std::string>("Screenshot"));
        QCOMPARE(item.originalPath, std::optional<std::string>());
        QCOMPARE(item.imagePixelSize, std::optional<std::string>("400×300"));
        // The next polls see nothing new: the write is not recorded a second time.
        f.poll();
        f.poll();
        QCOMPARE(f.recorded(), std::size_t(1));
    }

    void anImageThatCannotBeRenderedKeepsTheEditorAndTheClipboard() {
        AnnotatorFixture f;
        // This sets the contents without adding to the record, so an empty record below means that
        // the editor wrote nothing.
        f.clipboard.simulateCopy(AnnotatorFixture::text("copied before"));
        f.open(QImage());
        f.document().addElement(mark(AnnotationTool::arrow, {0, 0}, {1, 1}));
        f.view->doneAndCopy();
        QCOMPARE(f.toastsShown, (std::vector<std::pair<QString, double>>{
                                    {"Failed to render annotated image", 2.0}}));
        QVERIFY(f.clipboard.record.empty());
        QCOMPARE(f.clipboard.contents.string, std::optional<QString>("copied before"));
        QCOMPARE(f.closes, 0);
        // The annotation survives the failure along with the open editor.
        QCOMPARE(f.document().elements().size(), std::size_t(1));
        f.executor.runMain();
        QCOMPARE(f.recorded(), std::size_t(0));
        // Save As of such an image asks nothing and shows nothing.
        f.view->saveImage();
        QVERIFY(f.chooser.requests.isEmpty());
        // Still the one message from Done & Copy above.
        QCOMPARE(f.toastsShown.size(), std::size_t(1));
    }

    void noImageDataMeansNothingToWrite() {
        // A null image yields no data at all, not an empty PNG, so callers have to test the result
        // before using it.
        QVERIFY(!AnnotatedImageData::encode(QImage()));
        const auto data = AnnotatedImageData::encode(AnnotatorFixture::image(3, 2));
        QVERIFY(data);
        QCOMPARE(data->pixelSize, QStringLiteral("3×2"));
        QCOMPARE(decoded(data->png).size(), QSize(3, 2));
    }

    void cancelClosesAtOnce() {
        AnnotatorFixture f;
        f.open();
        // An annotation is present, so the click shows that unsaved work does not hold the closing
        // back.
        f.document().addElement(mark(AnnotationTool::arrow, {0, 0}, {50, 50}));
        auto* cancel = f.view->findChild<QAbstractButton*>(QStringLiteral("cancelButton"));
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QCOMPARE(f.closes, 1);
        QVERIFY(f.clipboard.record.empty());
        QVERIFY(f.toastsShown.empty());
    }
};

TANDLE_QTEST_MAIN(ImageAnnotatorSavingTest);
#include "ImageAnnotatorSavingTest.moc"
