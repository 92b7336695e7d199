/*
 * Exercises the editor view together with its document and canvas: display size, crops, keys, the
 * look of its buttons, and the crop controls and text field laid over the picture. The document
 * holds the elements, the undo steps and a crop version; the view keeps one image for each version
 * in imageHistory() and shows the one the document's version names. Undo and redo therefore change
 * only the number, and the view has to follow. Sizes and boxes in the document are in display
 * points, images in pixels. Key tests wait for an active window first where focus matters, and
 * results of animated clicks are awaited with QTRY macros.
 */
#include "AnnotationViewFixture.h"
#include "AnnotatorFixture.h"
#include "support/QtTestRegistry.h"
#include "tandle/annotation/AnnotationCanvasView.h"
#include "tandle/annotation/CropControls.h"
#include "tandle/annotation/InlineCanvasTextField.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace tandle;
using annotation_view_test::mark;
using tandle::test::AnnotatorFixture;

// Both types serve as test data columns below, which store their values in QVariant. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(tandle::Size)
Q_DECLARE_METATYPE(tandle::Rect)

namespace {

// A white picture with a blue block at pixels (x, y, 10 x 10): where a crop begins shows.
QImage withBlock(int width, int height, int x, int y) {
    // The block covers x to x + 9 and y to y + 9, and the caller keeps it inside the picture. A
    // crop that starts at its corner has blue at (0, 0) and white again at (10, 10).
    QImage picture = AnnotatorFixture::image(width, height);
    for (int dy = 0; dy < 10; ++dy)
        for (int dx = 0; dx < 10; ++dx)
            picture.setPixelColor(x + dx, y + dy, Qt::blue);
    return picture;
}

// How far apart two colours are, channel by channel.
int colourDistance(const QColor& a, const QColor& b) {
    // Runs from 0 for equal colours to 765 between black and white; alpha is not counted.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

// The mean colour of a button's face, inside its outline.
QColor faceColour(QWidget* button) {
    // Title and icon lie within the face and are averaged in, so the result is somewhat off the
    // plain fill colour.
    const QImage face = button->grab().toImage().copy(button->rect().adjusted(3, 3, -3, -3));
    long red = 0, green = 0, blue = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) {
            const QColor c = face.pixelColor(x, y);
            red += c.red();
            green += c.green();
            blue += c.blue();
        }
    // At least 1, so a button too small to have a face inside the 3 pixel margin does not cause a
    // division by zero.
    const long n = std::max<long>(1, long(face.width()) * face.height());
    return QColor(int(red / n), int(green / n), int(blue / n));
}

// Nothing of the widget is cut by the widgets around it.
bool showsWhole(const QWidget* widget) {
    // visibleRegion() is in the widget's own coordinates and leaves out what its parents clip, so
    // it equals the full rectangle only when nothing is cut.
    return widget->isVisible() && widget->visibleRegion() == QRegion(widget->rect());
}

// Lists the versions that still have an image, in the order the history holds them; the tests
// expect them ascending from the base image, 0.
std::vector<std::int64_t> versionsOf(const ImageAnnotatorView& view) {
    std::vector<std::int64_t> keys;
    for (const auto& [version, image] : view.imageHistory())
        keys.push_back(version);
    return keys;
}

// "tool=rectangle sel=1 crop=1 x=10 y=20 n=1 typing=0 closes=0" of the first element.
QString stateOf(AnnotatorFixture& f) {
    AnnotationDocument& d = f.document();
    const auto& elements = d.elements();
    // Without elements the position reads x=0 y=0, as in the rows where the rectangle is deleted
    // or undone.
    const Point p = elements.empty() ? Point{} : elements.front().startPoint;
    // The flags print as 0 or 1. One string for the whole state lets a single comparison also
    // catch a key that changes something it should leave alone.
    return QStringLiteral("tool=%1 sel=%2 crop=%3 x=%4 y=%5 n=%6 typing=%7 closes=%8")
        .arg(QString::fromUtf8(rawValue(d.activeTool()).data(),
                               int(rawValue(d.activeTool()).size())))
        .arg(d.selectedElementIds().size())
        .arg(d.cropRect().has_value())
        .arg(p.x)
        .arg(p.y)
        .arg(elements.size())
        .arg(d.isEditingText())
        .arg(f.closes);
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row, with a new fixture every time.
class ImageAnnotatorViewTest : public QObject {
    Q_OBJECT

private slots:
    void theDisplaySizeComesFromTheBaseImage_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("pixelsPerPoint");
        QTest::addColumn<Size>("shown");
        // The picture is shrunk to fit 800 x 540 points and is not enlarged. The scale is the
        // smallest of 1, 800 / width and 540 / height: 2000 x 500 gives 0.4 and so 800 x 200, and
        // 300 x 1080 gives 0.5 and so 150 x 540.
        QTest::newRow("twice the box") << 1600 << 1080 << 1.0 << Size{800, 540};
        QTest::newRow("fits: own size") << 400 << 300 << 1.0 << Size{400, 300};
        QTest::newRow("wide") << 2000 << 500 << 1.0 << Size{800, 200};
        QTest::newRow("tall") << 300 << 1080 << 1.0 << Size{150, 540};
        // The pixel ratio is applied before the fit: 800 x 600 pixels are 400 x 300 points, which
        // fit as they are. Fitting the pixels would give 720 x 540.
        QTest::newRow("two pixels per point") << 800 << 600 << 2.0 << Size{400, 300};
        // The size stays at 1 x 1 and does not drop to zero when there is no image.
        QTest::newRow("no pixels") << 0 << 0 << 1.0 << Size{1, 1};
    }
    void theDisplaySizeComesFromTheBaseImage() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, pixelsPerPoint);
        QFETCH(Size, shown);
        AnnotatorFixture f;
        // Zero width stands for a null image, on which setting the pixel ratio has no effect.
        QImage picture = width > 0 ? AnnotatorFixture::image(width, height) : QImage();
        picture.setDevicePixelRatio(pixelsPerPoint);
        f.open(picture);
        QCOMPARE(f.view->displaySize(), shown);
        // The canvas has to agree with the view, since document points are measured on the canvas.
        QCOMPARE(f.view->canvas()->displaySize(), shown);
    }

    void aCropOfAHalfSizeImageIsShownAtItsOwnScale() {
        AnnotatorFixture f;
        // Shown at 800 x 540, so one point is two pixels. The crop box below, (100, 50) with 200 x
        // 100 points, covers 400 x 200 pixels from (200, 100), just where the blue block starts.
        ImageAnnotatorView& view = f.open(withBlock(1600, 1080, 200, 100));
        QCOMPARE(view.sizeLabel()->text(), QStringLiteral("1600 × 1080 px"));
        QVERIFY(QTest::qWaitForWindowActive(&view));
        f.document().setCropRect(Rect::make(100, 50, 200, 100));
        // Return is the crop controls' Apply, which clicks as buttons do.
        f.key(Qt::Key_Return, {}, QStringLiteral("\r"));
        // The click is animated, so the crop comes after key() has returned and has to be waited
        // for.
        QTRY_VERIFY(!f.document().cropRect());
        QCOMPARE(f.document().cropVersion(), std::int64_t(1));
        QCOMPARE(f.document().activeTool(), AnnotationTool::select);
        QCOMPARE(view.currentImage().size(), QSize(400, 200));
        QCOMPARE(view.currentImage().pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(view.currentImage().pixelColor(10, 10), QColor(Qt::white));
        // The cropped image keeps the scale of one half. Its 400 x 200 pixels would fit unscaled,
        // but a new fit would make the picture jump to twice its size.
        QCOMPARE(view.displaySize(), (Size{200, 100}));
        QCOMPARE(view.canvas()->size(), QSize(200, 100));
        QCOMPARE(view.sizeLabel()->text(), QStringLiteral("400 × 200 px"));
        // The uncropped image stays under version 0, so that undo can show it again.
        QCOMPARE(versionsOf(view), (std::vector<std::int64_t>{0, 1}));
    }

    void undoingACropShowsTheUncroppedImageAndRedoTheCroppedOne() {
        AnnotatorFixture f;
        ImageAnnotatorView& view = f.open(AnnotatorFixture::image(400, 300));
        // Starts at (150, 150), and the crop begins at (100, 100): elements move with the new
        // origin, so the arrow starts at (50, 50) afterwards.
        f.document().addElement(mark(AnnotationTool::arrow, {150, 150}, {180, 170}));
        f.document().setCropRect(Rect::make(100, 100, 200, 100));
        // Called directly, the crop is done on return, so nothing has to be waited for here.
        view.applyCrop();
        QCOMPARE(view.currentImage().size(), QSize(200, 100));
        QCOMPARE(f.document().elements().front().startPoint, (Point{50, 50}));
        // One undo step takes back the version, the image and the shifted elements together; if
        // one of them lagged, the arrow would sit in the wrong place on the picture.
        f.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.document().cropVersion(), std::int64_t(0));
        QCOMPARE(view.currentImage().size(), QSize(400, 300));
        QCOMPARE(view.canvas()->displaySize(), (Size{400, 300}));
        QCOMPARE(f.document().elements().front().startPoint, (Point{150, 150}));
        // The redo step still refers to version 1, so its image stays.
        QCOMPARE(versionsOf(view), (std::vector<std::int64_t>{0, 1}));
        f.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(view.currentImage().size(), QSize(200, 100));
        QCOMPARE(view.sizeLabel()->text(), QStringLiteral("200 × 100 px"));
        QCOMPARE(f.document().elements().front().startPoint, (Point{50, 50}));
    }

    void aCropAfterAnUndoneOneReusesItsVersionAndReplacesItsImage() {
        AnnotatorFixture f;
        ImageAnnotatorView& view = f.open(AnnotatorFixture::image(400, 300));
        f.document().setCropRect(Rect::make(0, 0, 100, 100));
        view.applyCrop();
        // Back at version 0, with version 1 still within reach of redo.
        f.document().undo();
        QCOMPARE(versionsOf(view), (std::vector<std::int64_t>{0, 1}));
        // A new edit ends the redo steps, which frees version number 1 for the next crop.
        f.document().addElement(mark(AnnotationTool::arrow, {10, 10}, {50, 50}));
        f.document().setCropRect(Rect::make(0, 0, 300, 50));
        view.applyCrop();
        QCOMPARE(f.document().cropVersion(), std::int64_t(1));
        // Number 1 now means the 300 x 50 crop. Had the view kept the 100 x 100 image stored under
        // that number, it would show the wrong picture.
        QCOMPARE(view.imageHistory().at(1).size(), QSize(300, 50));
        QCOMPARE(view.currentImage().size(), QSize(300, 50));
    }

    void twoCropsUndoneReturnToTheBaseImage() {
        AnnotatorFixture f;
        const QImage base = AnnotatorFixture::image(400, 300);
        ImageAnnotatorView& view = f.open(base);
        f.document().setCropRect(Rect::make(10, 10, 300, 200));
        view.applyCrop();
        // This box is measured on the picture left by the first crop, 300 x 200, not on the base
        // image.
        f.document().setCropRect(Rect::make(10, 10, 100, 100));
        view.applyCrop();
        QCOMPARE(f.document().cropVersion(), std::int64_t(2));
        QCOMPARE(versionsOf(view), (std::vector<std::int64_t>{0, 1, 2}));
        QCOMPARE(view.currentImage().size(), QSize(100, 100));
        // Only the second crop is taken back here; the first one and its image stay.
        f.document().undo();
        QCOMPARE(f.document().cropVersion(), std::int64_t(1));
        QCOMPARE(view.currentImage().size(), QSize(300, 200));
        // Down to the first step (the boxes appearing are steps of their own).
        while (f.document().canUndo())
            f.document().undo();
        QCOMPARE(f.document().cropVersion(), std::int64_t(0));
        QCOMPARE(view.currentImage(), base);
        // A new step drops the redo snapshots, and with the next version change their images.
        f.document().setCropRect(Rect::make(0, 0, 50, 50));
        view.applyCrop();
        // Version 1 has the new image, and version 2, which no step refers to any longer, is gone
        // from the history.
        QCOMPARE(versionsOf(view), (std::vector<std::int64_t>{0, 1}));
    }

    void aCropBoxOfFivePointsOrLessIsNotApplied_data() {
        QTest::addColumn<Rect>("box");
        // Exactly 5 is still too small: both sides have to be longer than that.
        QTest::newRow("5 wide") << Rect::make(10, 10, 5, 40);
        QTest::newRow("5 tall") << Rect::make(10, 10, 40, 5);
        // The part on the image counts, not the box as drawn: from x = 396 only 4 of its 40 points
        // lie before the edge at 400.
        QTest::newRow("mostly off the image") << Rect::make(396, 10, 40, 40);
    }
    void aCropBoxOfFivePointsOrLessIsNotApplied() {
        QFETCH(Rect, box);
        AnnotatorFixture f;
        ImageAnnotatorView& view = f.open(AnnotatorFixture::image(400, 300));
        f.document().setCropRect(box);
        // Counted after the box is set, because a box appearing is an undo step of its own.
        const std::size_t steps = f.document().undoStack().size();
        f.key(Qt::Key_Return, {}, QStringLiteral("\r"));
        QCOMPARE(f.document().cropRect(), std::optional(box));
        QCOMPARE(f.document().undoStack().size(), steps);
        QCOMPARE(f.document().cropVersion(), std::int64_t(0));
        QCOMPARE(view.currentImage().size(), QSize(400, 300));
    }

    void keysReachTheDocumentThroughTheWindow_data() {
        QTest::addColumn<QString>("setup"); // "desel", "crop", "typing"
        // Key and modifiers travel as plain int and are turned back into Qt flags when the key is
        // sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after"); // "same": the key changes nothing
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        // The editor starts with one rectangle at (10, 10), selected, by one undo step.
        QTest::newRow("r picks the rectangle")
            << "" << int(Qt::Key_R) << 0 << "r"
            << "tool=rectangle sel=1 crop=0 x=10 y=10 n=1 typing=0 closes=0";
        // The tool letters work without Shift only, so the tool stays at the arrow the editor
        // starts with.
        QTest::newRow("shifted R does not")
            << "" << int(Qt::Key_R) << shift << "R"
            << "tool=arrow sel=1 crop=0 x=10 y=10 n=1 typing=0 closes=0";
        // The only step was adding the rectangle, so undo leaves no element and the position reads
        // 0, 0.
        QTest::newRow("ctrl z undoes") << "" << int(Qt::Key_Z) << ctrl << ""
                                       << "tool=arrow sel=0 crop=0 x=0 y=0 n=0 typing=0 closes=0";
        QTest::newRow("z alone does nothing")
            << "" << int(Qt::Key_Z) << 0 << "z"
            << "tool=arrow sel=1 crop=0 x=10 y=10 n=1 typing=0 closes=0";
        // Shift makes the step 10 points instead of 1: y goes from 10 to 20.
        QTest::newRow("shift down moves the selection 10")
            << "" << int(Qt::Key_Down) << shift << ""
            << "tool=arrow sel=1 crop=0 x=10 y=20 n=1 typing=0 closes=0";
        QTest::newRow("left moves it 1")
            << "" << int(Qt::Key_Left) << 0 << ""
            << "tool=arrow sel=1 crop=0 x=9 y=10 n=1 typing=0 closes=0";
        QTest::newRow("arrow with nothing selected")
            << "desel" << int(Qt::Key_Down) << 0 << ""
            << "tool=arrow sel=0 crop=0 x=10 y=10 n=1 typing=0 closes=0";
        QTest::newRow("delete removes the selection")
            << "" << int(Qt::Key_Delete) << 0 << ""
            << "tool=arrow sel=0 crop=0 x=0 y=0 n=0 typing=0 closes=0";
        QTest::newRow("backspace removes the selection")
            << "" << int(Qt::Key_Backspace) << 0 << ""
            << "tool=arrow sel=0 crop=0 x=0 y=0 n=0 typing=0 closes=0";
        QTest::newRow("delete with nothing selected")
            << "desel" << int(Qt::Key_Delete) << 0 << ""
            << "tool=arrow sel=0 crop=0 x=10 y=10 n=1 typing=0 closes=0";
        QTest::newRow("escape clears the selection")
            << "" << int(Qt::Key_Escape) << 0 << ""
            << "tool=arrow sel=0 crop=0 x=10 y=10 n=1 typing=0 closes=0";
        // The selection survives: one Escape deals with one thing, and the crop box comes before
        // the selection.
        QTest::newRow("escape removes a crop box first")
            << "crop" << int(Qt::Key_Escape) << 0 << ""
            << "tool=arrow sel=1 crop=0 x=10 y=10 n=1 typing=0 closes=0";
        // Return needs a crop box to apply or Ctrl to copy; with neither it changes nothing.
        QTest::newRow("return alone does nothing")
            << "" << int(Qt::Key_Return) << 0 << "\r"
            << "tool=arrow sel=1 crop=0 x=10 y=10 n=1 typing=0 closes=0";
        // The elements are still there after the copy; only the close request is new.
        QTest::newRow("ctrl return copies and closes")
            << "" << int(Qt::Key_Return) << ctrl << "\r"
            << "tool=arrow sel=1 crop=0 x=10 y=10 n=1 typing=0 closes=1";
        // While a callout is typed, keys belong to its field. The letter picks no tool, Ctrl+Z
        // undoes no document step, and Delete, Escape and the arrows leave elements and typing as
        // they are. The state string does not contain the field's text.
        QTest::newRow("typing: r") << "typing" << int(Qt::Key_R) << 0 << "r"
                                   << "same";
        QTest::newRow("typing: ctrl z") << "typing" << int(Qt::Key_Z) << ctrl << ""
                                        << "same";
        QTest::newRow("typing: delete") << "typing" << int(Qt::Key_Delete) << 0 << ""
                                        << "same";
        QTest::newRow("typing: escape") << "typing" << int(Qt::Key_Escape) << 0 << ""
                                        << "same";
        QTest::newRow("typing: down") << "typing" << int(Qt::Key_Down) << 0 << ""
                                      << "same";
    }
    void keysReachTheDocumentThroughTheWindow() {
        QFETCH(QString, setup);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, after);
        AnnotatorFixture f;
        ImageAnnotatorView& view = f.open(AnnotatorFixture::image(400, 300));
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Adding an element also selects it, which is why the rows start from sel=1.
        f.document().addElement(mark(AnnotationTool::rectangle, {10, 10}, {60, 60}));
        if (setup == "desel")
            f.document().clearSelection();
        if (setup == "crop")
            f.document().setCropRect(Rect::make(100, 100, 100, 100));
        if (setup == "typing") {
            f.document().activeTool.set(AnnotationTool::text);
            // Well away from the rectangle, which ends at (60, 60), so the click lands on empty
            // picture and starts a callout.
            QTest::mouseClick(view.canvas(), Qt::LeftButton, {}, QPoint(200, 200));
            f.executor.runMain();
            QVERIFY(f.document().isEditingText());
            // Without focus the key would go elsewhere, and the typing rows would prove nothing.
            QVERIFY(view.canvas()->textField()->hasFocus());
        }
        // Taken after the setup, since the setup itself changes the tool, the selection or the
        // number of elements.
        const QString before = stateOf(f);
        f.key(key, Qt::KeyboardModifiers(modifiers), text);
        // Over a crop box Escape is the crop controls' Cancel, which clicks as buttons do.
        QTRY_COMPARE(stateOf(f), after == "same" ? before : after);
        if (setup == "typing")
            QVERIFY(f.document().isEditingText());
    }

    // "Done & Copy" stands out from the other buttons of the bar, filled with the accent, and
    // its checkmark and title show on that fill.
    void doneAndCopyIsTheProminentButton() {
        AnnotatorFixture f;
        ImageAnnotatorView& view = f.open();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* done = view.findChild<QPushButton*>(QStringLiteral("doneAndCopyButton"));
        auto* cancel = view.findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QVERIFY(done && cancel);
        // The face, lightened by its gradient and white title, is of the accent's hue.
        const QColor fill = faceColour(done);
        const QColor accent = view.palette().color(QPalette::Highlight);
        QVERIFY2(fill.hsvSaturation() > 90 && std::abs(fill.hsvHue() - accent.hsvHue()) < 15,
                 qPrintable(fill.name()));
        // Cancel is nearly grey, so the accent marks one button of the two and not the bar as a
        // whole.
        QVERIFY(faceColour(cancel).hsvSaturation() < 40);
        // The colour the title and the checkmark are drawn on.
        const QColor ground = done->palette().color(QPalette::Button);
        const QImage checkmark = done->icon().pixmap(QSize(16, 16)).toImage();
        int strokes = 0;
        for (int y = 0; y < checkmark.height(); ++y)
            for (int x = 0; x < checkmark.width(); ++x) {
                const QColor ink = checkmark.pixelColor(x, y);
                // Nearly opaque pixels only: the soft edges of the strokes are partly transparent,
                // and their colour alone does not tell how they look on the fill.
                if (ink.alpha() > 200) {
                    ++strokes;
                    QVERIFY2(colourDistance(ink, ground) > 250, qPrintable(ink.name()));
                }
            }
        // An empty icon would pass through the loop without one comparison, so some strokes have
        // to be found.
        QVERIFY(strokes > 10);
        QVERIFY(colourDistance(done->palette().color(QPalette::ButtonText), ground) > 250);
    }

    // The crop controls and the callout's field show whole and answer clicks and keys, also
    // where their usual place under the box or right of the callout runs past the picture's edge.
    void theCropControlsAndTheCalloutFieldShowWholeAtThePicturesEdges_data() {
        // A row sets either a crop box or a callout point. An empty box sends the test down the
        // callout path, and the point is then used.
        QTest::addColumn<Size>("picture");
        QTest::addColumn<Rect>("cropBox");
        QTest::addColumn<Point>("callout");
        // The box ends at 60 + 200 = 260 of 300, leaving 40 points under it; the next row ends at
        // 250 and leaves 50, so the two stand on either side of a close fit.
        QTest::newRow("crop box 40 points above the bottom")
            << Size{400, 300} << Rect::make(100, 60, 200, 200) << Point{};
        QTest::newRow("crop box 50 points above the bottom")
            << Size{400, 300} << Rect::make(100, 60, 200, 190) << Point{};
        QTest::newRow("crop box on a narrow picture")
            << Size{100, 300} << Rect::make(10, 40, 80, 100) << Point{};
        // Only 5 points are free above the box and 5 below it, so the controls have no room
        // outside the box in either direction.
        QTest::newRow("crop box on a low picture")
            << Size{400, 30} << Rect::make(100, 5, 200, 20) << Point{};
        // 10 points are left to the right of this callout, 4 under the next one and 30 to the
        // right of the last.
        QTest::newRow("callout at the right edge") << Size{400, 300} << Rect{} << Point{390, 100};
        QTest::newRow("callout at the bottom") << Size{400, 300} << Rect{} << Point{100, 296};
        QTest::newRow("callout on a narrow picture") << Size{60, 300} << Rect{} << Point{30, 100};
    }
    void theCropControlsAndTheCalloutFieldShowWholeAtThePicturesEdges() {
        QFETCH(Size, picture);
        QFETCH(Rect, cropBox);
        QFETCH(Point, callout);
        AnnotatorFixture f;
        // These pictures fit the display box, so points and pixels are the same.
        ImageAnnotatorView& view =
            f.open(AnnotatorFixture::image(int(picture.width), int(picture.height)));
        QVERIFY(QTest::qWaitForWindowActive(&view));
        if (!cropBox.isEmpty()) {
            f.document().setCropRect(cropBox);
            QAbstractButton* apply = view.canvas()->cropControls()->applyButton();
            // Checked before the click, because applying the crop removes the box. The click then
            // goes to the window and not to the button, so it reaches the button only if nothing
            // lies over it at that point.
            QVERIFY(showsWhole(view.canvas()->cropControls()));
            // A click where the button shows reaches it.
            QTest::mouseClick(view.windowHandle(), Qt::LeftButton, {},
                              apply->mapTo(&view, apply->rect().center()));
            QCOMPARE(f.document().cropVersion(), 1);
            return;
        }
        f.document().activeTool.set(AnnotationTool::text);
        QTest::mouseClick(view.canvas(), Qt::LeftButton, {},
                          QPoint(qRound(callout.x), qRound(callout.y)));
        f.executor.runMain();
        InlineCanvasTextField* field = view.canvas()->textField();
        // The field has to be whole when it opens and again after typing, when it holds more text.
        QVERIFY(showsWhole(field));
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("Mind the gap"));
        QVERIFY(showsWhole(field));
        // Return ends the typing and stores the text in the element.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.document().elements().front().text, std::string("Mind the gap"));
    }
};

TANDLE_QTEST_MAIN(ImageAnnotatorViewTest);
#include "ImageAnnotatorViewTest.moc"
