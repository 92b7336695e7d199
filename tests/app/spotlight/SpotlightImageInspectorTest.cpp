/*
 * Checks how the image inspector loads its picture, what its two chips say and what its buttons
 * do, first alone in a host window and then inside the preview pane. Pictures are recorded through
 * the store as real PNG files, which a test may then overwrite or remove before the inspector
 * reads them. A load is a job on the executor's background queue followed by a hand-back on the
 * main queue. The tests run the two queues separately to look at the states in between, or drain
 * them to reach the final one. Solid colours tell which picture is on show.
 */
#include "SpotlightFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/presentation/CountText.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/preview/QuickLookContent.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightImageInspectorView.h"
#include "tandle/spotlight/SpotlightInspectorPicture.h"
#include "tandle/spotlight/SpotlightPreviewPane.h"
#include "tandle/system/ThumbnailCache.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <fstream>

using namespace tandle;
using tandle::test::SpotlightFixture;
namespace layout = tandle::spotlight_layout;

namespace {

// One solid colour in a lossless format, so the pixel read back later has exactly the colour given
// here.
QByteArray encoded(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Replaces whatever the file held before. The stream closes on return, so the full size is on disk
// when the caller goes on.
void writeFile(const std::filesystem::path& file, const QByteArray& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
}

// The colour in the middle of the picture on show, "-" without one.
QString shownColour(const SpotlightImageInspectorView& inspector) {
    const QImage& image = inspector.loadedImage();
    if (image.isNull())
        return QStringLiteral("-");
    // The name has the form "#ff0000", which the tests compare with QColor(Qt::red).name() and the
    // like.
    return image.pixelColor(image.width() / 2, image.height() / 2).name();
}

// isVisibleTo asks whether the chip would show if its parent did, so the answer does not depend on
// the window being on screen. "-" marks a hidden chip.
QString chipText(const QWidget& chip, const QLabel& label) {
    return chip.isVisibleTo(chip.parentWidget()) ? label.text() : QStringLiteral("-");
}

// The spotlight fixture with pictures recorded as real PNG files, and an inspector shown on its
// own in a top-level window of the offscreen platform.
struct InspectorScene {
    // Members are destroyed in reverse order: the host goes first and takes its child inspector
    // along, while the model, the executor and the thumbnail cache that the inspector was given
    // still exist.
    SpotlightFixture f;
    ThumbnailCache thumbnails;
    QWidget host;
    // Owned by the host widget and null until show() has run; picture() and the chip helpers need
    // it set.
    SpotlightImageInspectorView* inspector = nullptr;

    ClipboardItem addPicture(QSize size, QColor color,
                             std::optional<std::string> storedSize = std::nullopt,
                             std::optional<std::string> originalPath = std::nullopt) {
        const QByteArray png = encoded(size, color);
        // Gives the new record a later time than the one before it, since it is picked up below as
        // the front of the store's items.
        f.clock.advance(1);
        f.store.addImage(ImageData(png.begin(), png.end()), std::string("org.example.shot"),
                         std::string("Shot"), std::move(originalPath), std::move(storedSize));
        f.executor.drain();
        return f.store.items.get().front();
    }
    // The item must have an image file in the store, because the result is dereferenced unchecked.
    // The path is returned even when a test has removed the file itself.
    std::filesystem::path fileOf(const ClipboardItem& item) { return *f.store.imageURL(item); }

    // Call it once per scene: the host can hold a single layout. To move on to another picture,
    // use setItem on the inspector returned here.
    SpotlightImageInspectorView& show(const ClipboardItem& item) {
        inspector = new SpotlightImageInspectorView(item, fileOf(item), f.model, f.executor,
                                                    thumbnails, &host);
        auto* column = new QVBoxLayout(&host);
        column->addWidget(inspector);
        host.resize(420, 360);
        host.show();
        return *inspector;
    }
    auto& picture() { return static_cast<SpotlightInspectorPicture&>(inspector->picture()); }
    QString pixelChip() {
        return chipText(inspector->pixelSizeChip(), inspector->pixelSizeLabel());
    }
    QString fileChip() { return chipText(inspector->fileSizeChip(), inspector->fileSizeLabel()); }
};

} // namespace

// The spotlight's image inspector: the chips, the background load of the picture and its two
// buttons, alone and inside the preview pane.
class SpotlightImageInspectorTest : public QObject {
    Q_OBJECT

private slots:
    // A size taken from the record is shown as written, "4×3 px", while one read from the file's
    // header has spaces around the sign, "4000 × 3000 px". The spacing in the expected text
    // therefore tells which source was used.
    void chipTexts_data() {
        QTest::addColumn<QString>("stored"); // "<none>": the record holds no size
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("file");     // image, garbage, removed
        QTest::addColumn<QString>("original"); // none, present (2,500 bytes), missing
        QTest::addColumn<QString>("pixels");
        QTest::addColumn<QString>("bytes"); // "stored": the stored file's size
        const QString none = QStringLiteral("<none>");
        QTest::newRow("stored size as stored") << "4×3" << QSize(4, 3) << "image"
                                               << "none"
                                               << "4×3 px"
                                               << "stored";
        // The record and the file disagree on purpose, so the row shows which of them is believed.
        QTest::newRow("stored size wins over the header") << "1280×720" << QSize(4, 3) << "image"
                                                          << "none"
                                                          << "1280×720 px"
                                                          << "stored";
        // An empty string counts as no size, just like an absent one in the next row.
        QTest::newRow("empty stored size reads the header") << "" << QSize(4000, 3000) << "image"
                                                            << "none"
                                                            << "4000 × 3000 px"
                                                            << "stored";
        QTest::newRow("absent stored size reads the header") << none << QSize(300, 200) << "image"
                                                             << "none"
                                                             << "300 × 200 px"
                                                             << "stored";
        QTest::newRow("portrait header") << none << QSize(90, 1600) << "image"
                                         << "none"
                                         << "90 × 1600 px"
                                         << "stored";
        // The garbage is 1,200 bytes long, which rounds to 1 kB. The size chip does not need a
        // readable picture, but the pixel chip has nothing to show.
        QTest::newRow("unreadable file, no size") << none << QSize(4, 3) << "garbage"
                                                  << "none"
                                                  << "-"
                                                  << "1 kB";
        QTest::newRow("unreadable file keeps a stored size") << "4×3" << QSize(4, 3) << "garbage"
                                                             << "none"
                                                             << "4×3 px"
                                                             << "1 kB";
        QTest::newRow("removed file") << none << QSize(4, 3) << "removed"
                                      << "none"
                                      << "-"
                                      << "-";
        // The byte count comes from the original file and not from the stored copy: 2,500 bytes
        // are 2.5 kB in thousands and round up to 3.
        QTest::newRow("original screenshot's size") << "4×3" << QSize(4, 3) << "image"
                                                    << "present"
                                                    << "4×3 px"
                                                    << "3 kB";
        // With the original gone the chip is hidden; it does not fall back to the stored copy,
        // though that file still exists.
        QTest::newRow("original screenshot moved away") << "4×3" << QSize(4, 3) << "image"
                                                        << "missing"
                                                        << "4×3 px"
                                                        << "-";
    }
    void chipTexts() {
        QFETCH(QString, stored);
        QFETCH(QSize, size);
        QFETCH(QString, file);
        QFETCH(QString, original);
        QFETCH(QString, pixels);
        QFETCH(QString, bytes);
        InspectorScene s;
        std::optional<std::string> originalPath;
        const std::filesystem::path shots = s.f.dir / "Screenshots";
        std::filesystem::create_directories(shots);
        if (original == "present") {
            // A name with spaces and Cyrillic letters, so the path must survive the trip through
            // the record as UTF-8 text.
            originalPath = (shots / "Снимок экрана 1.png").string();
            writeFile(*originalPath, QByteArray(2500, 'x'));
        } else if (original == "missing") {
            originalPath = (shots / "Screenshot gone.png").string();
        }
        const ClipboardItem item = s.addPicture(
            size, Qt::darkCyan,
            stored == "<none>" ? std::nullopt : std::optional(stored.toStdString()), originalPath);
        // The file is spoiled or deleted after recording, so the store's record stays intact and
        // just the file behind it changes.
        const std::filesystem::path stored_file = s.fileOf(item);
        if (file == "garbage")
            writeFile(stored_file, QByteArray(1200, 'g'));
        else if (file == "removed")
            std::filesystem::remove(stored_file);
        // file_size throws for a file that does not exist, so it is asked in the "stored" rows
        // alone; the "removed" row states its text directly.
        const QString expectedBytes =
            bytes == "stored" ? byteCountText(std::int64_t(std::filesystem::file_size(stored_file)))
                              : bytes;

        s.show(item);
        // Before the picture is back only a stored size can show.
        QCOMPARE(s.pixelChip(), stored.isEmpty() || stored == "<none>"
                                    ? QStringLiteral("-")
                                    : stored + QStringLiteral(" px"));
        s.f.executor.drain();
        QCOMPARE(s.pixelChip(), pixels);
        QCOMPARE(s.fileChip(), expectedBytes);
        QCOMPARE(s.inspector->isLoading(), false);
    }

    // The thumbnail, never the full picture, is decoded, and only on the background queue.
    void thePictureLoadsInTheBackground() {
        InspectorScene s;
        // An empty stored size, so the pixel chip depends on the header and can confirm the load
        // further down.
        const ClipboardItem item = s.addPicture(QSize(4000, 3000), Qt::red, std::string());
        SpotlightImageInspectorView& inspector = s.show(item);
        QCoreApplication::processEvents();
        s.f.executor.runMain();
        // The main queue has run and there is still no picture, so the load does not take place
        // there.
        QVERIFY(inspector.loadedImage().isNull());
        QVERIFY(inspector.isLoading());
        QVERIFY(s.picture().showsSpinner());
        QCOMPARE(s.picture().height(), SpotlightInspectorPicture::placeholderHeight);

        QVERIFY(s.f.executor.runBackground() > 0);
        QVERIFY(inspector.loadedImage().isNull()); // handed back on the main queue only
        s.f.executor.runMain();
        // The longer side is brought to 256 and the other follows: 3000 × 256 / 4000 = 192.
        QCOMPARE(inspector.loadedImage().size(), QSize(256, 192));
        QCOMPARE(shownColour(inspector), QColor(Qt::red).name());
        QVERIFY(!inspector.isLoading());
        QVERIFY(!s.picture().showsSpinner());
        // The chip gives the size of the file's picture, not the 256 × 192 of the thumbnail on
        // show.
        QCOMPARE(s.pixelChip(), QStringLiteral("4000 × 3000 px"));
        // Fitted whole into the width, never taller than 240.
        QCoreApplication::processEvents();
        QVERIFY(s.picture().height() <= SpotlightInspectorPicture::maxPictureHeight);
        const QRectF drawn = s.picture().pictureRect(s.picture().width());
        // Width to height must still be 4 to 3; multiplying crosswise avoids a division, and
        // rounding absorbs small fractions.
        QCOMPARE(qRound(drawn.width() * 3), qRound(drawn.height() * 4));
        QVERIFY(qAbs(drawn.center().x() - s.picture().width() / 2.0) < 1);

        // Off screen the picture goes; back on screen it loads again.
        s.host.hide();
        QVERIFY(inspector.loadedImage().isNull());
        s.host.show();
        // The load starts inside show(), before the executor gets a turn.
        QVERIFY(inspector.isLoading());
        s.f.executor.drain();
        QCOMPARE(shownColour(inspector), QColor(Qt::red).name());
    }

    void aMissingFileLeavesTheEmptyPlaceholder() {
        InspectorScene s;
        const ClipboardItem item = s.addPicture(QSize(40, 30), Qt::red);
        std::filesystem::remove(s.fileOf(item));
        SpotlightImageInspectorView& inspector = s.show(item);
        s.f.executor.drain();
        QCoreApplication::processEvents();
        QVERIFY(inspector.loadedImage().isNull());
        // A failed load has to end the loading state too, or the spinner would turn forever over
        // the placeholder.
        QVERIFY(!inspector.isLoading());
        QVERIFY(!s.picture().showsSpinner());
        QCOMPARE(s.picture().height(), SpotlightInspectorPicture::placeholderHeight);
        QCOMPARE(s.pixelChip(), QStringLiteral("-"));
        QCOMPARE(s.fileChip(), QStringLiteral("-"));
    }

    void anotherFileKeepsTheOldPictureUntilItsOwnArrives() {
        InspectorScene s;
        const ClipboardItem red = s.addPicture(QSize(40, 30), Qt::red);
        const ClipboardItem blue = s.addPicture(QSize(30, 40), Qt::blue);
        const ClipboardItem gone = s.addPicture(QSize(30, 40), Qt::green);
        std::filesystem::remove(s.fileOf(gone));
        SpotlightImageInspectorView& inspector = s.show(red);
        s.f.executor.drain();
        QCOMPARE(shownColour(inspector), QColor(Qt::red).name());

        inspector.setItem(blue, s.fileOf(blue));
        QCOMPARE(shownColour(inspector), QColor(Qt::red).name());
        QVERIFY(inspector.isLoading());
        // Unlike on the first load, the old picture fills the space while the new one is on its
        // way, so no spinner appears.
        QVERIFY(!s.picture().showsSpinner());
        // The header size belongs to the picture on show: none until the new one is back.
        QCOMPARE(s.pixelChip(), QStringLiteral("-"));
        s.f.executor.drain();
        QCOMPARE(shownColour(inspector), QColor(Qt::blue).name());
        QCOMPARE(s.pixelChip(), QStringLiteral("30 × 40 px"));

        // A file that cannot be read gives the empty placeholder.
        inspector.setItem(gone, s.fileOf(gone));
        // That the file is missing is not known until the load has run, so blue stays up to then.
        QCOMPARE(shownColour(inspector), QColor(Qt::blue).name());
        s.f.executor.drain();
        QCOMPARE(shownColour(inspector), QStringLiteral("-"));
        QVERIFY(!s.picture().showsSpinner());
    }

    // A thumbnail that comes back after the inspector moved on to another file is dropped.
    void aLoadForAFileNoLongerShownIsDropped() {
        InspectorScene s;
        const ClipboardItem red = s.addPicture(QSize(40, 30), Qt::red);
        const ClipboardItem blue = s.addPicture(QSize(40, 30), Qt::blue);
        const ClipboardItem green = s.addPicture(QSize(50, 30), Qt::green);
        // Red is loaded completely first, so that a wrongly accepted blue would show as a change
        // of colour.
        SpotlightImageInspectorView& inspector = s.show(red);
        s.f.executor.drain();
        inspector.setItem(blue, s.fileOf(blue));
        s.f.executor.runBackground(); // blue's thumbnail is made; its hand-back waits
        inspector.setItem(green, s.fileOf(green));
        s.f.executor.runMain();
        QCOMPARE(shownColour(inspector), QColor(Qt::red).name());
        // Dropping blue's result must not end the loading state either, since that now belongs to
        // green.
        QVERIFY(inspector.isLoading());
        s.f.executor.drain();
        QCOMPARE(shownColour(inspector), QColor(Qt::green).name());
        // Green is 50 wide where the other two are 40, so the chip too shows that the header size
        // came from the right file.
        QCOMPARE(s.pixelChip(), QStringLiteral("50 × 30 px"));
    }

    void theButtonsAnnotateAndToggleQuickLook() {
        InspectorScene s;
        const ClipboardItem item = s.addPicture(QSize(40, 30), Qt::red, std::string("40×30"));
        SpotlightImageInspectorView& inspector = s.show(item);
        s.f.executor.drain();
        QCOMPARE(inspector.annotateButton().text(), QStringLiteral("Annotate (Ctrl+E)"));
        QCOMPARE(inspector.annotateButton().toolTip(),
                 QStringLiteral("Annotate image with drawing tools (Ctrl+E)"));
        QCOMPARE(inspector.quickLookButton().text(), QStringLiteral("Preview (Space)"));
        QCOMPARE(inspector.quickLookButton().toolTip(),
                 QStringLiteral("Open preview (Space / Alt+Space)"));
        // Whatever recording and showing the picture wrote is cleared, so the log below holds the
        // effects of the clicks alone.
        s.f.services.log.clear();

        // Quick Look opens, then closes, the shared preview; the panel is never dismissed.
        QTest::mouseClick(&inspector.quickLookButton(), Qt::LeftButton);
        QTest::mouseClick(&inspector.quickLookButton(), Qt::LeftButton);
        QCOMPARE(s.f.logText(), QStringLiteral("preview ? with image; close preview"));

        // The panels go first, without handing the focus back; an unreadable picture opens
        // nothing.
        s.f.services.log.clear();
        // No picture has been set on the services yet, so the panels are hidden and no annotation
        // follows.
        QTest::mouseClick(&inspector.annotateButton(), Qt::LeftButton);
        QCOMPARE(s.f.logText(), QStringLiteral("hide"));
        s.f.services.log.clear();
        // With a picture available the same click goes one step further and opens the annotation,
        // after the hiding.
        s.f.services.picture = QImage(40, 30, QImage::Format_RGB32);
        QTest::mouseClick(&inspector.annotateButton(), Qt::LeftButton);
        QCOMPARE(s.f.logText(), QStringLiteral("hide; annotate ?"));
    }

    // Inside the pane: an image with a file shows the inspector, which stays while the
    // highlight moves from one image to another and goes for a text.
    void thePaneKeepsTheInspectorFromImageToImage() {
        SpotlightFixture f;
        ThumbnailCache thumbnails;
        // Declared after the fixture and the thumbnail cache, so it is destroyed before them; the
        // view inside it was given references to both.
        PopoverPanel panel(layout::panelSize, layout::cornerRadius, *f.defaults);
        auto* view = new SpotlightHUDView(f.model, f.controller, thumbnails);
        panel.setContentView(view);
        panel.makeKeyAndOrderFront();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Executor work can cause Qt events and those can queue executor work again, so one pass
        // might stop halfway; three passes let the exchange settle.
        const auto settle = [&f] {
            for (int i = 0; i < 3; ++i) {
                f.executor.drain();
                QCoreApplication::processEvents();
            }
        };
        const ClipboardItem red = f.addImage(std::nullopt, Qt::red);
        const ClipboardItem blue = f.addImage(std::nullopt, Qt::blue);
        settle();
        // Finds the row by id, since the fixture's own highlight() goes by a note's letter. An id
        // that is not listed gives index -1.
        const auto highlight = [&f](const Uuid& id) {
            const int index = rowIndex(f.state().displayedItems, id).value_or(-1);
            f.model.update([index](SpotlightHUDState& s) { s.selectedIndex = index; });
        };
        highlight(red.id);
        settle();
        SpotlightImageInspectorView* inspector = view->previewPane().imageInspector();
        QVERIFY(inspector);
        QVERIFY(inspector->isVisible());
        QCOMPARE(shownColour(*inspector), QColor(Qt::red).name());
        QCOMPARE(inspector->pixelSizeLabel().text(), QStringLiteral("4×3 px"));

        highlight(blue.id);
        // Runs the main queue alone: the pane has followed the highlight to blue, but blue's
        // background load has not run. Hence the same inspector object is still showing red.
        f.executor.runMain();
        QCOMPARE(view->previewPane().imageInspector(), inspector);
        QCOMPARE(shownColour(*inspector), QColor(Qt::red).name());
        settle();
        QCOMPARE(shownColour(*inspector), QColor(Qt::blue).name());

        f.highlight('c');
        settle();
        // The null pointer shows that the pane has let go of the inspector for a text and not
        // merely hidden it.
        QVERIFY(!view->previewPane().imageInspector());
    }
};

TANDLE_QTEST_MAIN(SpotlightImageInspectorTest);
#include "SpotlightImageInspectorTest.moc"
