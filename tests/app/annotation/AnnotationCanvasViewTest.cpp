/*
 * Drives the annotation canvas through mouse and key events and checks the result in three places:
 * the document's elements, selection and crop box, the cursor shape, and the pixels of a grabbed
 * image. Each test builds its own fixture, waits until the window is exposed, sets the tool on the
 * document the canvas shares, then sends the pointer. The fixture's click and drag run the
 * executor's main queue after the release. Tests that look at a drag half way press, move and
 * release by hand, so they must call runMain themselves before reading the outcome. Pixel
 * positions equal canvas points only while the grab has one pixel per point.
 */
#include "AnnotationViewFixture.h"
#include "support/QtTestRegistry.h"

#include "tandle/annotation/CropControls.h"
#include "tandle/annotation/InlineCanvasTextField.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

using namespace annotation_view_test;

namespace {

// The limits are wide enough for blended edges and for #FF3B30 (255, 59, 48) as well as the pure
// red of the fixture's marks. White fails on its green and blue of 255.
bool isReddish(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 120 && qBlue(p) < 120;
}

int grey(QRgb p) {
    return qGray(p);
}

// A mouse move that carries modifiers, which QTest's own moves cannot.
void moveWith(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers) {
    // A move changes no button, hence NoButton first; the second value says that the left one is
    // held, which makes this part of a drag.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     modifiers);
    QApplication::sendEvent(widget, &move);
}

// Centred on the point, give or take the half pixel of a whole-pixel geometry.
bool nearCentre(const QRect& geometry, QPointF centre) {
    // QRect::center() works in whole pixels and would be off: for x = 90 and width 100 it gives
    // 139, while the QRectF gives the true 140.
    const QPointF actual = QRectF(geometry).center();
    return std::abs(actual.x() - centre.x()) <= 0.5 && std::abs(actual.y() - centre.y()) <= 0.5;
}

// A hover: a move with no button held.
void hoverAt(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The fill gives the tests a red interior to sample and a click in the middle of the box something
// to hit.
AnnotationElement filledBox(Point from, Point to) {
    auto e = mark(AnnotationTool::rectangle, from, to);
    e.filled = true;
    return e;
}

} // namespace

class AnnotationCanvasViewTest : public QObject {
    Q_OBJECT

private slots:
    void drawingARectangleAddsItSelectedWithHandles() {
        CanvasFixture f;
        QVERIFY(f.shown());
        f.document.activeTool.set(AnnotationTool::rectangle);
        // The drag passes through (100, 85) on its way, yet must leave one element and one undo
        // step, not one for each move.
        f.drag({50, 50}, {150, 120});
        QCOMPARE(f.elements().size(), std::size_t(1));
        const AnnotationElement& drawn = f.elements().front();
        QCOMPARE(drawn.tool, AnnotationTool::rectangle);
        QCOMPARE(drawn.startPoint, (Point{50, 50}));
        QCOMPARE(drawn.endPoint, (Point{150, 120}));
        QCOMPARE(f.document.selectedElementIds(), std::set<Uuid>{drawn.id});
        QCOMPARE(f.document.undoStack().size(), std::size_t(1));

        const QImage shot = f.grab();
        QVERIFY(isReddish(shot.pixel(100, 50)));            // the top edge
        QCOMPARE(shot.pixel(100, 85), qRgb(255, 255, 255)); // hollow
        // A handle on each corner: white inside a ring that is not the red stroke.
        QCOMPARE(shot.pixel(150, 120), qRgb(255, 255, 255));
        // Three pixels right of the corner lies the handle's ring, so the pixel must differ from
        // both the stroke's red and the white ground.
        QVERIFY(!isReddish(shot.pixel(153, 120)) && shot.pixel(153, 120) != qRgb(255, 255, 255));
    }

    void aDragShowsTheShapeBeingDrawnBeforeTheRelease() {
        CanvasFixture f;
        QVERIFY(f.shown());
        f.document.activeTool.set(AnnotationTool::oval);
        // Pressed by hand, because f.drag would release before the half-drawn shape could be
        // looked at.
        QTest::mousePress(f.canvas.get(), Qt::LeftButton, {}, QPoint(40, 40));
        QTest::mouseMove(f.canvas.get(), QPoint(41, 41)); // under 3 points: no drag yet
        QVERIFY(!f.canvas->controller().currentDrawingElement());
        QTest::mouseMove(f.canvas.get(), QPoint(240, 140));
        // Until the release the shape lives in the controller alone; the document stays empty, so
        // an unfinished drag leaves no element behind.
        QVERIFY(f.canvas->controller().currentDrawingElement());
        QVERIFY(f.elements().empty());
        // The oval spans (40, 40) to (240, 140), so its outline touches the top at x = 140, y =
        // 40.
        QVERIFY(isReddish(f.grab().pixel(140, 40)));
        QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, {}, QPoint(240, 140));
        f.executor.runMain();
        QCOMPARE(f.elements().size(), std::size_t(1));
        QCOMPARE(f.elements().front().tool, AnnotationTool::oval);
    }

    void clicksSelectToggleAndClear() {
        CanvasFixture f;
        QVERIFY(f.shown());
        const auto a = filledBox({20, 20}, {80, 80});
        const auto b = mark(AnnotationTool::arrow, {150, 50}, {300, 50});
        f.document.addElement(a);
        f.document.addElement(b);
        f.document.activeTool.set(AnnotationTool::select);
        f.click({50, 50});
        QCOMPARE(f.document.selectedElementIds(), std::set<Uuid>{a.id});
        // The arrow runs along y = 50 with a width of 4, so y = 52 is two points off its middle
        // line and still has to hit.
        f.click({220, 52}, Qt::ShiftModifier);
        QCOMPARE(f.document.selectedElementIds(), (std::set<Uuid>{a.id, b.id}));
        // A modified click on an element already selected takes it out again, which leaves only
        // the arrow.
        f.click({50, 50}, Qt::ControlModifier); // Ctrl stands in for Command
        QCOMPARE(f.document.selectedElementIds(), std::set<Uuid>{b.id});
        f.click({200, 250});
        QVERIFY(f.document.selectedElementIds().empty());
    }

    void draggingAnElementMovesItInOneStepWithAClosedHand() {
        CanvasFixture f;
        QVERIFY(f.shown());
        const auto box = filledBox({100, 100}, {180, 160});
        f.document.addElement(box);
        // Adding an element selects it; clearing that shows that a drag can start on an unselected
        // element and leaves it selected.
        f.document.clearSelection();
        f.document.activeTool.set(AnnotationTool::select);
        // Counted after the setup, since adding the box may have made steps of its own; the whole
        // drag with its two moves may add just one.
        const std::size_t steps = f.document.undoStack().size();

        QTest::mousePress(f.canvas.get(), Qt::LeftButton, {}, QPoint(140, 130));
        QTest::mouseMove(f.canvas.get(), QPoint(170, 150));
        QTest::mouseMove(f.canvas.get(), QPoint(200, 170));
        QCOMPARE(f.canvas->cursor().shape(), Qt::ClosedHandCursor);
        // The moved copy is drawn, the stored one is not.
        const QImage during = f.grab();
        QVERIFY(isReddish(during.pixel(200, 170)));
        // (110, 110) is inside the old place, 100 to 180 across, and outside the new one, which
        // starts at x = 160. Red here would mean that the stored box is drawn as well as the moved
        // copy.
        QCOMPARE(during.pixel(110, 110), qRgb(255, 255, 255));
        QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, {}, QPoint(200, 170));
        f.executor.runMain();

        const AnnotationElement& moved = f.elements().front();
        // The pointer went from (140, 130) to (200, 170), an offset of (60, 40), which both
        // corners get: (100, 100) becomes (160, 140) and (180, 160) becomes (240, 200).
        QCOMPARE(moved.startPoint, (Point{160, 140}));
        QCOMPARE(moved.endPoint, (Point{240, 200}));
        QCOMPARE(f.document.undoStack().size(), steps + 1);
        QCOMPARE(f.document.selectedElementIds(), std::set<Uuid>{box.id});
        // The click that ends the drag selected nothing else.
        hoverAt(f.canvas.get(), QPoint(120, 120));
        // The old place is empty now, so the cursor falls back to the arrow there and offers the
        // open hand only over the new one.
        QCOMPARE(f.canvas->cursor().shape(), Qt::ArrowCursor);
        hoverAt(f.canvas.get(), QPoint(200, 170));
        QCOMPARE(f.canvas->cursor().shape(), Qt::OpenHandCursor);
    }

    void draggingAHandleResizesTheSelectedElement() {
        CanvasFixture f;
        QVERIFY(f.shown());
        const auto box = mark(AnnotationTool::rectangle, {100, 100}, {180, 160});
        f.document.addElement(box); // selected alone
        f.document.activeTool.set(AnnotationTool::select);
        // One point off the corner (180, 160) in both directions: a handle can be caught without
        // hitting its exact centre.
        hoverAt(f.canvas.get(), QPoint(181, 161));
        QCOMPARE(f.canvas->cursor().shape(), Qt::CrossCursor);
        hoverAt(f.canvas.get(), QPoint(140, 100));
        QCOMPARE(f.canvas->cursor().shape(), Qt::SizeVerCursor);
        f.drag({181, 161}, {230, 210});
        const AnnotationElement& resized = f.elements().front();
        QCOMPARE(resized.startPoint, (Point{100, 100}));
        // The corner goes to the pointer itself. Had the one-point miss at the press been kept as
        // an offset, it would end at (229, 209).
        QCOMPARE(resized.endPoint, (Point{230, 210}));
        QCOMPARE(f.document.selectedElementIds(), std::set<Uuid>{box.id});
    }

    void aMarqueeSelectsWhatItCatchesAndShiftKeepsTheRest() {
        CanvasFixture f;
        QVERIFY(f.shown());
        const auto a = filledBox({50, 50}, {90, 90});
        const auto b = filledBox({200, 50}, {240, 90});
        const auto c = filledBox({300, 200}, {340, 240});
        for (const auto& e : {a, b, c})
            f.document.addElement(e);
        // The third box lies outside both marquees below. Selecting it first shows that a plain
        // marquee drops the earlier selection and that one with Shift keeps it.
        f.document.selectElement(c.id);
        f.document.activeTool.set(AnnotationTool::select);

        QTest::mousePress(f.canvas.get(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(f.canvas.get(), QPoint(120, 120));
        QTest::mouseMove(f.canvas.get(), QPoint(260, 140));
        // The marquee tints the canvas while it is dragged.
        const QRgb tinted = f.grab().pixel(150, 130);
        // (150, 130) is inside the marquee but touches neither box, so only the tint can change
        // its white.
        QVERIFY(tinted != qRgb(255, 255, 255));
        QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, {}, QPoint(260, 140));
        f.executor.runMain();
        QCOMPARE(f.document.selectedElementIds(), (std::set<Uuid>{a.id, b.id}));
        QCOMPARE(f.grab().pixel(150, 130), qRgb(255, 255, 255));

        f.document.selectElement(c.id);
        QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
        moveWith(f.canvas.get(), QPoint(120, 120), Qt::ShiftModifier);
        QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(120, 120));
        f.executor.runMain();
        // The second marquee ends at x = 120, short of the box that starts at 200. It catches the
        // first box alone, and Shift adds that to the one selected before.
        QCOMPARE(f.document.selectedElementIds(), (std::set<Uuid>{a.id, c.id}));
    }

    void aCropBoxDimsTheRestAndItsButtonsApplyOrCancel() {
        CanvasFixture f;
        QVERIFY(f.shown());
        f.document.activeTool.set(AnnotationTool::crop);
        hoverAt(f.canvas.get(), QPoint(30, 30));
        QCOMPARE(f.canvas->cursor().shape(), Qt::CrossCursor);
        f.drag({40, 30}, {240, 180});
        // A crop box is stored as origin and size, so the drag from (40, 30) to (240, 180) reads
        // as 200 by 150.
        QCOMPARE(f.document.cropRect(), std::optional(Rect::make(40, 30, 200, 150)));

        CropControls* controls = f.canvas->cropControls();
        QVERIFY(controls->isVisible());
        QCOMPARE(controls->sizeText(), QStringLiteral("200 × 150 px"));
        // The controls are centred under the box: x = 40 + 200 / 2 = 140, and y is 32 below the
        // bottom edge, 180 + 32 = 212.
        QVERIFY(nearCentre(controls->geometry(), {140, 212}));

        const QImage shot = f.grab();
        // 255 × (1 - 0.55) = 114.75, so about 115; the tolerance absorbs rounding in the blend.
        QVERIFY(std::abs(grey(shot.pixel(10, 10)) - 115) < 6); // white under black at 0.55
        // Inside the box the image stays undimmed. The point also keeps clear of the thirds lines,
        // which run near x = 107 and at y = 80.
        QCOMPARE(shot.pixel(100, 60), qRgb(255, 255, 255));

        hoverAt(f.canvas.get(), QPoint(140, 100));
        QCOMPARE(f.canvas->cursor().shape(), Qt::OpenHandCursor);
        hoverAt(f.canvas.get(), QPoint(240, 100));
        QCOMPARE(f.canvas->cursor().shape(), Qt::SizeHorCursor);

        QTest::mouseClick(controls->applyButton(), Qt::LeftButton);
        // The count is raised by the callback the fixture handed to the canvas.
        QCOMPARE(f.applied, 1);
        QTest::mouseClick(controls->cancelButton(), Qt::LeftButton);
        QCOMPARE(f.document.cropRect(), std::nullopt);
        QVERIFY(!controls->isVisible());
        QCOMPARE(f.grab().pixel(10, 10), qRgb(255, 255, 255));
    }

    void dragsInsideAndOnTheCropBoxMoveAndResizeIt() {
        CanvasFixture f;
        QVERIFY(f.shown());
        f.document.activeTool.set(AnnotationTool::crop);
        f.drag({40, 30}, {240, 180});
        // The offset (20, 20) moves the origin from (40, 30) to (60, 50) and leaves the size
        // alone. That puts the corner the next drag takes hold of at (260, 200).
        f.drag({140, 100}, {160, 120}); // inside: moves
        QCOMPARE(f.document.cropRect(), std::optional(Rect::make(60, 50, 200, 150)));
        f.drag({260, 200}, {300, 220}); // on the corner: resizes
        QCOMPARE(f.document.cropRect(), std::optional(Rect::make(60, 50, 240, 170)));
        QVERIFY(nearCentre(f.canvas->cropControls()->geometry(), {180, 252}));
        // With 36 points left under the box the controls would not fit there whole: they move
        // above it, but not above y = 32.
        f.drag({300, 220}, {300, 264});
        QCOMPARE(f.document.cropRect(), std::optional(Rect::make(60, 50, 240, 214)));
        QVERIFY(nearCentre(f.canvas->cropControls()->geometry(), {180, 32}));
        QVERIFY(f.canvas->rect().contains(f.canvas->cropControls()->geometry()));
    }

    void theThirdsGridShowsFromSixtyPoints() {
        // A dark grey ground, because the light grid lines could not be told from a white image.
        CanvasFixture f(filledImage(400, 300, QColor(60, 60, 60)));
        QVERIFY(f.shown());
        f.document.setCropRect(Rect::make(40, 30, 60, 90));
        // Lines at x = 60 and 80, y = 60 and 90.
        QVERIFY(grey(f.grab().pixel(60, 45)) > 62);
        QVERIFY(grey(f.grab().pixel(50, 60)) > 62);
        QCOMPARE(grey(f.grab().pixel(70, 45)), 60);
        // The height is still 90, so this shows that one side under 60 is enough to drop the lines
        // in both directions.
        f.document.setCropRect(Rect::make(40, 30, 59, 90));
        QCOMPARE(grey(f.grab().pixel(59, 45)), 60);
        QCOMPARE(grey(f.grab().pixel(50, 60)), 60);
    }

    void theTextToolTypesACalloutInItsInlineField() {
        CanvasFixture f;
        QVERIFY(f.shown());
        // Exposure is not enough here: the field gets keyboard focus only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(f.canvas.get()));
        f.document.activeTool.set(AnnotationTool::text);
        f.click({100, 100});
        InlineCanvasTextField* field = f.canvas->textField();
        QVERIFY(field->isVisible());
        QVERIFY(field->hasFocus());
        QCOMPARE(field->placeholderText(), QStringLiteral("Type note…"));
        // The field's centre sits 50 points right of the click and 12 below it.
        QVERIFY(nearCentre(field->geometry(), {150, 112}));
        QVERIFY(f.document.isEditingText());

        QTest::keyClicks(field, QStringLiteral("Hello "));
        // Text beyond ASCII arrives from the input method.
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("שלום 👋"));
        QApplication::sendEvent(field, &composed);
        // Checked before Return: the field passes each change on to the controller, which holds
        // the text as UTF-8.
        QCOMPARE(f.canvas->controller().textInputValue(), std::string("Hello שלום 👋"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!field->isVisible());
        QVERIFY(!f.document.isEditingText());
        QCOMPARE(f.elements().size(), std::size_t(1));
        QCOMPARE(f.elements().front().text, std::string("Hello שלום 👋"));
        // Drawn on the canvas in its colour once the field is gone.
        const QImage shot = f.grab();
        // Glyph shapes depend on the installed fonts, so the test counts red pixels in a 60 by 20
        // area instead of expecting one at a fixed place.
        int red = 0;
        for (int x = 100; x < 160; ++x)
            for (int y = 100; y < 120; ++y)
                red += isReddish(shot.pixel(x, y)) ? 1 : 0;
        QVERIFY(red > 10);
    }

    void clickingElsewhereCommitsAndAnEmptyCalloutGoes() {
        CanvasFixture f;
        QVERIFY(f.shown());
        QVERIFY(QTest::qWaitForWindowActive(f.canvas.get()));
        f.document.activeTool.set(AnnotationTool::text);
        f.click({50, 50});
        QTest::keyClicks(f.canvas->textField(), QStringLiteral("first"));
        f.click({200, 200}); // commits "first", opens a second callout
        // The callout being typed is already an element while still empty, which is why there are
        // two before the second has any text.
        QCOMPARE(f.elements().size(), std::size_t(2));
        QCOMPARE(f.elements().front().text, std::string("first"));
        QVERIFY(f.canvas->textField()->isVisible());
        QCOMPARE(f.canvas->textField()->text(), QString());
        // Spaces alone count as empty: Return then removes the callout instead of keeping a blank
        // one.
        QTest::keyClicks(f.canvas->textField(), QStringLiteral("   "));
        QTest::keyClick(f.canvas->textField(), Qt::Key_Return);
        QCOMPARE(f.elements().size(), std::size_t(1));

        // Reopening the first shows its text, and Return with the crop controls up stays in
        // the field.
        f.document.setCropRect(Rect::make(10, 10, 300, 250));
        // This hits the text placed at (50, 50), so the click edits that callout instead of
        // opening a new one beside it.
        f.click({60, 55});
        QCOMPARE(f.canvas->textField()->text(), QStringLiteral("first"));
        QTest::keyClicks(f.canvas->textField(), QStringLiteral("!"));
        QTest::keyClick(f.canvas->textField(), Qt::Key_Return);
        QCOMPARE(f.applied, 0);
        QCOMPARE(f.elements().front().text, std::string("first!"));
    }

    void theBlurPreviewSoftensOnlyItsRectangles() {
        QImage stripes = filledImage(400, 300, Qt::white);
        {
            // The inner block ends the painter before the image is handed to the canvas.
            QPainter painter(&stripes);
            for (int x = 0; x < 400; x += 4)
                painter.fillRect(x, 0, 2, 300, Qt::black);
        }
        CanvasFixture f(stripes);
        QVERIFY(f.shown());
        f.document.addElement(mark(AnnotationTool::blur, {100, 100}, {200, 200}));
        f.document.clearSelection();
        const QImage shot = f.grab();
        // These four columns cover one full period of the stripes, unblurred 255, 255, 0, 0.
        // Blurred, each comes near the mean of 127.5.
        for (const int x : {150, 151, 152, 153})
            QVERIFY(std::abs(grey(shot.pixel(x, 150)) - 128) < 20);
        // Left of the rectangle, which starts at x = 100, the stripes must stay sharp: 40 is a
        // black column, 42 a white one.
        QCOMPARE(shot.pixel(40, 150), qRgb(0, 0, 0));
        QCOMPARE(shot.pixel(42, 150), qRgb(255, 255, 255));
    }

    void pixelateBoxesShowAPlaceholderAndShortArrowsNothing() {
        CanvasFixture f;
        QVERIFY(f.shown());
        f.document.addElement(mark(AnnotationTool::pixelate, {100, 100}, {200, 200}));
        const auto tiny = mark(AnnotationTool::arrow, {300, 50}, {301, 51});
        f.document.addElement(tiny); // selected, yet no outline or handles
        const QImage shot = f.grab();
        // 255 × (1 - 0.35) = 165.75, so about 166.
        QVERIFY(std::abs(grey(shot.pixel(150, 150)) - 166) < 6); // white under black at 0.35
        for (int x = 290; x < 312; ++x)
            for (int y = 40; y < 62; ++y)
                QCOMPARE(shot.pixel(x, y), qRgb(255, 255, 255));
    }
};

// The class has Q_OBJECT in a .cpp, so its moc output has to be included below; without it the
// test would not link.
TANDLE_QTEST_MAIN(AnnotationCanvasViewTest);
#include "AnnotationCanvasViewTest.moc"
