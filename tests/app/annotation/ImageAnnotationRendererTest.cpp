/*
 * Renders marks onto small images and samples single pixels to check where ImageAnnotationRenderer
 * draws, in what colour and at what scale. Marks and the crop rectangle are given in points; the
 * scale is the image's pixel size over the canvas size passed along, or 1 when none is passed.
 * Most tests therefore place a mark, work out where its edges fall in pixels and probe just inside
 * and just outside. Results are converted to RGB32 before exact colours are compared, and text is
 * judged by counting pixels, since glyph shapes depend on the fonts.
 */
#include "AnnotationViewFixture.h"
#include "support/QtTestRegistry.h"

#include "tandle/annotation/ImageAnnotationRenderer.h"

#include <QPainter>
#include <QTest>

#include <cmath>

using namespace annotation_view_test;

namespace {

// The limits leave a gap between the tests: a red edge pixel half covering white is about (255,
// 128, 128) and counts neither as red nor as white. Probes therefore stay off smoothed edges.
bool isRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
bool isWhite(QRgb p) {
    return qRed(p) > 235 && qGreen(p) > 235 && qBlue(p) > 235;
}
bool isBlack(QRgb p) {
    return qRed(p) < 20 && qGreen(p) < 20 && qBlue(p) < 20;
}

// A white image of `pixels`, rendered with the marks as a canvas of `points` would show them.
QImage renderOnWhite(QSize pixels, const std::vector<AnnotationElement>& marks,
                     std::optional<Size> points = std::nullopt,
                     std::optional<Rect> crop = std::nullopt) {
    // The renderer takes the crop before the canvas size, the reverse of this helper's own
    // parameter order.
    return ImageAnnotationRenderer::render(filledImage(pixels.width(), pixels.height(), Qt::white),
                                           marks, crop, points)
        .convertToFormat(QImage::Format_RGB32);
}

// Red follows x and green follows y, so neighbouring pixels always differ.
QImage gradientImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    // Past 255 a channel starts again at 0, which still differs from its neighbour.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, 40));
    return image;
}

// QRect's right() and bottom() are the last column and row inside it, hence the <= in both loops.
// An empty area counts 0.
int countPixels(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

class ImageAnnotationRendererTest : public QObject {
    Q_OBJECT

private slots:
    void aRectangleIsStrokedOnItsEdgeAtTheImageScale() {
        const auto box = mark(AnnotationTool::rectangle, {20, 20}, {120, 70});
        const QImage one = renderOnWhite({200, 100}, {box});
        // The top edge lies at y = 20 and the 4-pixel line is centred on it, so it covers rows 18
        // to 21: 19 and 21 are red, 16 and 24 are not. The right edge at x = 120 covers columns
        // 118 to 121.
        QVERIFY(isRed(one.pixel(70, 19)));
        QVERIFY(isRed(one.pixel(70, 21)));
        QVERIFY(isWhite(one.pixel(70, 16)));
        QVERIFY(isWhite(one.pixel(70, 24))); // hollow
        QVERIFY(isRed(one.pixel(119, 45)));

        // Shown at half its pixels: everything, the 4-point line included, doubles.
        const QImage two = renderOnWhite({400, 200}, {box}, Size{200, 100});
        QVERIFY(isRed(two.pixel(140, 37)));
        QVERIFY(isRed(two.pixel(140, 43)));
        QVERIFY(isWhite(two.pixel(140, 34)));
        QVERIFY(isWhite(two.pixel(140, 46)));
        QVERIFY(isRed(two.pixel(239, 90)));
    }

    void aFilledRectangleFillsItsBox() {
        auto box = mark(AnnotationTool::rectangle, {20, 20}, {120, 70}, "#0000FF");
        box.filled = true;
        const QImage image = renderOnWhite({200, 100}, {box});
        // Well inside the box there is no smoothing, so the colour must match exactly.
        QCOMPARE(image.pixel(70, 45), qRgb(0, 0, 255));
        QVERIFY(isWhite(image.pixel(150, 45)));
    }

    void aBadgeShowsItsWhiteNumberOnAScaledDisc() {
        auto badge = mark(AnnotationTool::stepBadge, {50, 50}, {50, 50}, "#0000FF");
        badge.stepNumber = 7;
        const QImage image = ImageAnnotationRenderer::render(filledImage(200, 200, Qt::black),
                                                             {badge}, std::nullopt, Size{100, 100})
                                 .convertToFormat(QImage::Format_RGB32);
        // Radius 28 pixels at scale 2, with a 4-pixel white outline.
        const QPoint centre(100, 100);
        // The outline is centred on the radius and covers distances 26 to 30, so 22 is still disc,
        // 28 is white and 32 is background. The point (24, 24) is about 34 from the centre, which
        // shows that the disc is round and not a box.
        QCOMPARE(image.pixel(centre + QPoint(22, 0)), qRgb(0, 0, 255));
        QVERIFY(isWhite(image.pixel(centre + QPoint(0, -28))));
        QVERIFY(isBlack(image.pixel(centre + QPoint(0, -32))));
        QVERIFY(isBlack(image.pixel(centre + QPoint(24, 24))));
        // The number: white strokes in the middle, blue around them.
        const QRect middle(centre - QPoint(9, 11), QSize(19, 23));
        // The area holds 19 × 23 = 437 pixels. The counts are loose lower bounds because the
        // digit's shape depends on the font, and the strip from 12 pixels right of the centre must
        // hold none of it.
        QVERIFY(countPixels(image, middle, isWhite) > 25);
        QVERIFY(countPixels(image, middle, [](QRgb p) { return p == qRgb(0, 0, 255); }) > 150);
        QVERIFY(countPixels(image, QRect(centre + QPoint(12, -4), QSize(8, 8)), isWhite) == 0);
    }

    void pixellationUsesCellsOfATenthOfTheBox() {
        // The box is 300 pixels wide, so a cell is 30. Counting from the centre at x = 200, cells
        // begin at 200 - 4 × 30 = 80, at 110, at 200 and at 290.
        const auto box = mark(AnnotationTool::pixelate, {50, 50}, {350, 150});
        const QImage image =
            ImageAnnotationRenderer::render(gradientImage(400, 200), {box}, {}, {});
        // Cells of 30 pixels from the box's centre (200, 100).
        for (const int edge : {80, 110, 200, 290}) {
            // Neighbouring cells differ across an edge, and a cell's first and last columns match.
            // Row 90 lies inside the row of cells from 70 to 99.
            QVERIFY2(image.pixel(edge - 1, 90) != image.pixel(edge, 90),
                     qPrintable(QString::number(edge)));
            QCOMPARE(image.pixel(edge, 90), image.pixel(edge + 29, 90));
        }
        QCOMPARE(image.pixel(30, 90), gradientImage(400, 200).pixel(30, 90));
    }

    void blurSpreadsOnlyInsideItsRegionAndArrowsStayOnTop() {
        QImage halves = filledImage(200, 100, Qt::black);
        {
            // The inner block ends the painter before the image is read; a QPainter must not stay
            // active on an image that others use.
            QPainter painter(&halves);
            painter.fillRect(100, 0, 100, 100, Qt::white);
        }
        const auto blur = mark(AnnotationTool::blur, {60, 20}, {140, 80});
        // The arrow starts inside the blurred region, which ends at x = 140, so a probe at x = 125
        // can tell whether it was drawn after the blur.
        const auto arrow = mark(AnnotationTool::arrow, {120, 50}, {180, 50});
        const QImage image = ImageAnnotationRenderer::render(halves, {arrow, blur}, {}, {})
                                 .convertToFormat(QImage::Format_RGB32);
        // Black meets white at x = 100, in the middle of the region, so both sides turn grey
        // there. Two pixels above and below the region the original black and white must be
        // untouched.
        const int inside = qRed(image.pixel(99, 30));
        QVERIFY(inside > 40 && inside < 215);
        QVERIFY(qRed(image.pixel(100, 30)) < 215);
        QCOMPARE(image.pixel(99, 18), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(100, 82), qRgb(255, 255, 255));
        // Listed before the blur, the arrow is still drawn over it.
        QVERIFY(isRed(image.pixel(125, 50)));
    }

    void theCropMovesMarksByItsOrigin() {
        const auto box = mark(AnnotationTool::rectangle, {60, 30}, {100, 60});
        const QImage one =
            renderOnWhite({200, 100}, {box}, std::nullopt, Rect::make(50, 20, 100, 60));
        // The box's corner moves from (60, 30) to (60 - 50, 30 - 20) = (10, 10), which puts its
        // top edge on row 10 and its left edge on column 10.
        QCOMPARE(one.size(), QSize(100, 60));
        QVERIFY(isRed(one.pixel(30, 10)));
        QVERIFY(isRed(one.pixel(10, 25)));
        QVERIFY(isWhite(one.pixel(30, 25)));

        const QImage two =
            renderOnWhite({400, 200}, {box}, Size{200, 100}, Rect::make(50, 20, 100, 60));
        // The crop is in points as well: 100 × 60 at scale 2 gives 200 × 120 pixels, and the box's
        // corner lands on (20, 20).
        QCOMPARE(two.size(), QSize(200, 120));
        QVERIFY(isRed(two.pixel(60, 20)));
        QVERIFY(isRed(two.pixel(20, 50)));
        QVERIFY(isWhite(two.pixel(60, 50)));
    }

    void theHighlighterMultipliesAndNeverLightens() {
        const auto line = stroke(AnnotationTool::highlighter, {{10, 50}, {190, 50}}, "#FFFF00");
        const QImage grey = ImageAnnotationRenderer::render(
                                filledImage(200, 100, QColor(128, 128, 128)), {line}, {}, {})
                                .convertToFormat(QImage::Format_RGB32);
        const QRgb marked = grey.pixel(100, 50);
        // Yellow times grey keeps red and green at 128; blue loses 40 %.
        QVERIFY(std::abs(qRed(marked) - 128) <= 2);
        QVERIFY(std::abs(qGreen(marked) - 128) <= 2);
        QVERIFY(std::abs(qBlue(marked) - 77) <= 2);
        // 3.5 x 4 = 14 pixels wide.
        QVERIFY(grey.pixel(100, 44) != qRgb(128, 128, 128));
        // The 14-pixel line is centred on y = 50 and reaches from 43 to 57, so row 44 is marked
        // and row 40 is not.
        QCOMPARE(grey.pixel(100, 40), qRgb(128, 128, 128));

        // White ink over black leaves black, where plain translucency would lighten it.
        const auto white = stroke(AnnotationTool::highlighter, {{10, 50}, {190, 50}}, "#FFFFFF");
        const QImage dark =
            ImageAnnotationRenderer::render(filledImage(200, 100, Qt::black), {white}, {}, {})
                .convertToFormat(QImage::Format_RGB32);
        // Plain 40 % white over black would give 0.4 × 255 = 102 in each channel.
        QCOMPARE(dark.pixel(100, 50), qRgb(0, 0, 0));
    }

    void anArrowToTheTopLeftCornerIsDrawn() {
        const QImage image =
            renderOnWhite({100, 100}, {mark(AnnotationTool::arrow, {60, 40}, {0, 0})});
        // Both red probes lie on the line from (60, 40) to the corner, where y is two thirds of x.
        QVERIFY(isRed(image.pixel(30, 20))); // on the shaft
        QVERIFY(isRed(image.pixel(3, 2)));   // in the head
        QVERIFY(isWhite(image.pixel(70, 70)));
    }

    void shortArrowsStrokesAndEmptyCalloutsDrawNothing() {
        // The arrow from (50, 50) to (53, 54) is exactly 5 long, the pen stroke has a single point
        // and the callout has no text. Any trace of them would lower the count of white pixels
        // below the whole image.
        const QImage image = renderOnWhite({200, 100},
                                           {mark(AnnotationTool::arrow, {50, 50}, {53, 54}),
                                            stroke(AnnotationTool::pen, {{20, 20}}, "#FF0000"),
                                            mark(AnnotationTool::text, {100, 50}, {100, 50})},
                                           Size{200, 100});
        QCOMPARE(countPixels(image, image.rect(), isWhite), 200 * 100);
        // At scale 2 an arrow needs more than 10 pixels: 6 points is enough, 5 is not.
        const QImage scaled = renderOnWhite(
            {400, 200}, {mark(AnnotationTool::arrow, {20, 20}, {25, 20})}, Size{200, 100});
        QCOMPARE(countPixels(scaled, scaled.rect(), isWhite), 400 * 200);
        const QImage longer = renderOnWhite(
            {400, 200}, {mark(AnnotationTool::arrow, {20, 20}, {26, 20})}, Size{200, 100});
        QVERIFY(countPixels(longer, longer.rect(), isRed) > 0);
    }

    void calloutsAreDrawnInTheirColourFromTheirAnchor_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("latin") << "Hello";
        QTest::newRow("cyrillic") << "Привет";
        QTest::newRow("hebrew, right to left") << "שלום";
        // The plain letters make sure there is blue to count, as an emoji may bring its own
        // colours.
        QTest::newRow("emoji") << "ok 👍";
    }
    void calloutsAreDrawnInTheirColourFromTheirAnchor() {
        QFETCH(QString, text);
        auto callout = mark(AnnotationTool::text, {40, 30}, {40, 30}, "#0000FF");
        callout.text = text.toStdString();
        const QImage image = renderOnWhite({300, 100}, {callout});
        const auto blue = [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 80 && qGreen(p) < 80; };
        // The band starts at the anchor and runs to the right, for Hebrew too: a right-to-left
        // callout must not grow to the left of its anchor.
        QVERIFY(countPixels(image, QRect(40, 30, 150, 20), blue) > 20);
        // Nothing above or left of the anchor.
        QCOMPARE(countPixels(image, QRect(0, 0, 300, 29), isWhite), 300 * 29);
        // Column 39, like row 29 above, is left unchecked, so a smoothed glyph edge may touch it.
        QCOMPARE(countPixels(image, QRect(0, 0, 39, 100), isWhite), 39 * 100);
    }

    void anUnreadableColourDrawsRedAndACalloutWhite() {
        auto box = mark(AnnotationTool::rectangle, {20, 20}, {120, 70}, "#F00");
        box.filled = true;
        auto callout = mark(AnnotationTool::text, {10, 75}, {10, 75}, "nope");
        callout.text = "Note";
        // The background is black because the callout falls back to white, which would not show on
        // the usual white image.
        const QImage image = ImageAnnotationRenderer::render(filledImage(200, 100, Qt::black),
                                                             {box, callout}, {}, {})
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.pixel(70, 45), qRgb(255, 0, 0));
        QVERIFY(countPixels(image, QRect(10, 75, 60, 20), isWhite) > 10);
    }

    void theOutputKeepsThePixelsAndPixelsPerPoint() {
        QImage source = gradientImage(160, 108);
        source.setDevicePixelRatio(2);
        // At 2 pixels per point, 160 × 108 pixels are 80 × 54 points, so the scale from the canvas
        // size agrees with the image's own ratio.
        const QImage same = ImageAnnotationRenderer::render(source, {}, {}, Size{80, 54});
        QCOMPARE(same.size(), QSize(160, 108));
        QCOMPARE(same.devicePixelRatio(), 2.0);
        QCOMPARE(same.format(), QImage::Format_RGBA8888_Premultiplied);
        QCOMPARE(same.convertToFormat(QImage::Format_RGB32),
                 source.convertToFormat(QImage::Format_RGB32));
        // The input is never changed, redactions included.
        const QImage before = source.copy();
        // The blur covers the whole picture, so a renderer working in the caller's pixels would be
        // noticed. The copy() above is deep and shares no pixels with source.
        ImageAnnotationRenderer::render(source, {mark(AnnotationTool::blur, {0, 0}, {80, 54})}, {},
                                        Size{80, 54});
        QCOMPARE(source, before);
        QVERIFY(ImageAnnotationRenderer::render(QImage(), {}, {}, {}).isNull());
    }

    void aCropOfSixPointsAtScaleTwoIsTwelvePixels() {
        const QImage image =
            renderOnWhite({1600, 1080}, {}, Size{800, 540}, Rect::make(10, 10, 6, 6));
        QCOMPARE(image.size(), QSize(12, 12));
        // A crop only 5 points wide is ignored, whatever its height, and the whole image comes
        // back.
        QCOMPARE(renderOnWhite({1600, 1080}, {}, Size{800, 540}, Rect::make(10, 10, 5, 60)).size(),
                 QSize(1600, 1080));
    }

    void cropToPixelsKeepsTheScaleAndStaysOnTheImage() {
        QImage source = filledImage(1600, 1080, Qt::white);
        source.setDevicePixelRatio(2);
        // Unlike the crop passed to render(), this rectangle is in pixels: 400 × 200 stays that
        // size, which at ratio 2 shows as 200 × 100 points.
        const QImage cut = ImageAnnotationRenderer::crop(source, Rect::make(100, 50, 400, 200));
        QCOMPARE(cut.size(), QSize(400, 200));
        QCOMPARE(cut.deviceIndependentSize(), QSizeF(200, 100));
        // The part beyond the image is cut off, leaving 1600 - 1590 = 10 by 1080 - 1075 = 5
        // pixels.
        QCOMPARE(ImageAnnotationRenderer::crop(source, Rect::make(1590, 1075, 400, 200)).size(),
                 QSize(10, 5));
        // An empty rectangle far outside still yields one pixel, so only a null input gives a null
        // result here.
        QCOMPARE(ImageAnnotationRenderer::crop(source, Rect::make(9999, 9999, 0, 0)).size(),
                 QSize(1, 1));
        QVERIFY(ImageAnnotationRenderer::crop(QImage(), Rect::make(0, 0, 5, 5)).isNull());
    }
};

// Drawing text with QPainter needs a GUI application for its fonts, unlike the key map test.
TANDLE_QTEST_MAIN(ImageAnnotationRendererTest);
#include "ImageAnnotationRendererTest.moc"
