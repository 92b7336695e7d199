/*
 * Checks the canvas layout rules as plain functions that turn rectangles, sizes and points into
 * frames, labels and yes or no answers, without a document or a drag. The results are compared
 * exactly, so the samples sit on or right beside the thresholds. Frames for controls and text
 * fields follow one pattern: a wished centre is worked out first, and the frame is then pushed
 * back inside the canvas, or centred on it where it cannot fit.
 */
#include "AnnotationTestSupport.h"

#include "core/annotation/AnnotationCanvasLayout.h"

#include <gtest/gtest.h>

using namespace annotation_test;
namespace layout = tandle::AnnotationCanvasLayout;

namespace {

TEST(BlurPreview, TakesStoredBlursInOrderAndTheOneBeingDragged) {
    const auto first = box(AnnotationTool::blur, 10, 10, 50, 40);
    const auto arrow = element(AnnotationTool::arrow, {0, 0}, {100, 100});
    const auto pixelate = box(AnnotationTool::pixelate, 200, 10, 50, 50);
    const auto second = box(AnnotationTool::blur, 100, 100, 30, 30);
    const std::vector<AnnotationElement> elements{first, arrow, pixelate, second};

    // Only blurs are listed; the arrow and the pixelated box between them are skipped.
    EXPECT_EQ(layout::blurPreviewRects(elements, std::nullopt),
              (std::vector<Rect>{first.boundingRect(), second.boundingRect()}));

    // Dragged alone: the moved copy replaces the stored one, at the end of the list.
    const auto moved = first.offsetBy(30, 5);
    // The copy keeps the id of the stored blur but differs in position, and that pair of facts is
    // what drops the stored one.
    EXPECT_EQ(layout::blurPreviewRects(elements, moved),
              (std::vector<Rect>{second.boundingRect(), moved.boundingRect()}));

    // A current element equal to the stored one is not left out (it is listed twice).
    EXPECT_EQ(
        layout::blurPreviewRects(elements, second),
        (std::vector<Rect>{first.boundingRect(), second.boundingRect(), second.boundingRect()}));

    // A blur being drawn joins the end; another kind being drawn adds nothing.
    const auto drawing = box(AnnotationTool::blur, 300, 300, 20, 20);
    EXPECT_EQ(layout::blurPreviewRects({}, drawing), (std::vector<Rect>{drawing.boundingRect()}));
    EXPECT_TRUE(layout::blurPreviewRects({arrow}, arrow.offsetBy(5, 5)).empty());
}

TEST(MultiRectMaskTest, LeavesOutRectanglesTwoPointsThinOrLess) {
    // Both sides must be greater than 2: the 2 by 50 and 50 by 2 rectangles go although they are
    // long, while 2.5 by 2.5 stays. The order of the rest is kept.
    const MultiRectMask mask{{Rect::make(0, 0, 2, 50), Rect::make(10, 10, 2.5, 2.5),
                              Rect::make(0, 0, 50, 2), Rect::make(5, 5, 40, 30)}};
    EXPECT_EQ(mask.drawnRects(),
              (std::vector<Rect>{Rect::make(10, 10, 2.5, 2.5), Rect::make(5, 5, 40, 30)}));
}

TEST(CanvasVisibility, ThresholdsOfMarqueeCropOverlayAndGrid) {
    // Each threshold applies to both sides. A marquee needs more than 1 and a crop overlay more
    // than 2, so the exact value still hides them, whereas the grid already shows at exactly 60.
    EXPECT_FALSE(layout::showsMarquee(Rect::make(0, 0, 40, 1)));
    EXPECT_TRUE(layout::showsMarquee(Rect::make(0, 0, 1.5, 1.5)));
    EXPECT_FALSE(layout::showsCropOverlay(std::nullopt));
    EXPECT_FALSE(layout::showsCropOverlay(Rect::make(0, 0, 2, 50)));
    EXPECT_TRUE(layout::showsCropOverlay(Rect::make(0, 0, 2.1, 50)));
    EXPECT_FALSE(layout::showsThirdsGrid(Rect::make(0, 0, 59, 200)));
    EXPECT_TRUE(layout::showsThirdsGrid(Rect::make(0, 0, 60, 60)));
}

TEST(CanvasVisibility, ShortArrowsAndStrokesShowNothing) {
    // The limit is on the length and is exclusive: 2 points hide the arrow and 2.1 show it.
    EXPECT_FALSE(layout::showsOnCanvas(element(AnnotationTool::arrow, {10, 10}, {12, 10})));
    EXPECT_TRUE(layout::showsOnCanvas(element(AnnotationTool::arrow, {10, 10}, {12.1, 10})));
    // An arrow to the top-left corner is an ordinary arrow.
    EXPECT_TRUE(layout::showsOnCanvas(element(AnnotationTool::arrow, {50, 50}, {0, 0})));
    // A stroke is judged by its number of points, so a single one shows nothing. Its unset end
    // point plays no part.
    EXPECT_FALSE(layout::showsOnCanvas(element(AnnotationTool::pen, {1, 1}, {}, {{1, 1}})));
    EXPECT_TRUE(
        layout::showsOnCanvas(element(AnnotationTool::highlighter, {1, 1}, {}, {{1, 1}, {4, 1}})));
    // Text has no extent to measure, so equal start and end points do not hide it.
    EXPECT_TRUE(layout::showsOnCanvas(element(AnnotationTool::text, {1, 1}, {1, 1})));
}

TEST(CropControls, SitUnderTheBoxOrAboveItAndAlwaysWhole) {
    // Controls of 170 x 46 points: the centre 32 under the box needs 55 points of room.
    const Size controls{170, 46};
    // Takes the wished centre, so that the cases below can state positions as the rule does.
    const auto centred = [&controls](double x, double y) {
        return Rect::make(x - controls.width / 2, y - controls.height / 2, controls.width,
                          controls.height);
    };
    struct Case {
        const char* name;
        Size canvas;
        Rect box;
        Rect expected;
    };
    // The first box has its bottom at 200 and its middle at x = 300, hence the centre (300, 232).
    // A bottom of 485 leaves exactly 55 points in 540 and still fits; 486 leaves 54, so the centre
    // goes 32 above the top, to 100 - 32 = 68. With the top at 20 that would be -12, and 32 is
    // used instead. At the sides the centre stops at half the width, 85, or at 800 - 85 = 715.
    const Case cases[] = {
        {"under the box", {800, 540}, Rect::make(200, 100, 200, 100), centred(300, 232)},
        {"box touching the left edge", {800, 540}, Rect::make(0, 100, 100, 100), centred(85, 232)},
        {"box touching the right edge",
         {800, 540},
         Rect::make(700, 100, 100, 100),
         centred(715, 232)},
        {"just room under the box", {800, 540}, Rect::make(200, 100, 200, 385), centred(300, 517)},
        {"36 points of room: above", {800, 540}, Rect::make(200, 100, 200, 404), centred(300, 68)},
        {"54 points of room: above", {800, 540}, Rect::make(200, 100, 200, 386), centred(300, 68)},
        {"above, but never higher than 32",
         {800, 540},
         Rect::make(200, 20, 200, 500),
         centred(300, 32)},
        // Narrower or lower than the controls: centred on the canvas along that side.
        {"a narrow picture",
         {120, 400},
         Rect::make(10, 50, 100, 100),
         Rect::make(-25, 159, 170, 46)},
        {"a low picture", {400, 40}, Rect::make(100, 5, 100, 30), Rect::make(65, -3, 170, 46)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::cropControlsFrame(c.box, c.canvas, controls), c.expected) << c.name;
}

TEST(CropControls, SmallControlsKeepTheirPlaceUnderABoxNearTheBottom) {
    // 36 points of room still hold controls 8 points high.
    EXPECT_EQ(layout::cropControlsFrame(Rect::make(200, 100, 200, 404), {800, 540}, {100, 8}),
              Rect::make(250, 532, 100, 8));
}

TEST(KeptWithin, MovesTheLeastOrCentresWhatIsTooLarge) {
    const Rect bounds = Rect::make(0, 0, 400, 300);
    EXPECT_EQ(layout::keptWithin(Rect::make(10, 10, 50, 20), bounds), Rect::make(10, 10, 50, 20));
    // Each axis is moved on its own and only as far as needed: 400 - 50 = 350 and 300 - 20 = 280.
    EXPECT_EQ(layout::keptWithin(Rect::make(380, 290, 50, 20), bounds),
              Rect::make(350, 280, 50, 20));
    EXPECT_EQ(layout::keptWithin(Rect::make(-5, -8, 50, 20), bounds), Rect::make(0, 0, 50, 20));
    // A width of 500 in 400 overhangs by 50 on both sides, while y fits and is left alone.
    EXPECT_EQ(layout::keptWithin(Rect::make(30, 10, 500, 20), bounds),
              Rect::make(-50, 10, 500, 20));
}

TEST(CropControls, LabelsTheBoxInImagePixels) {
    // The scale is 1600 / 800 = 2, so the width is 200.5 and rounds to 201. Rounding before
    // scaling would give 200.
    EXPECT_EQ(layout::cropSizeLabel(Rect::make(10, 10, 100.25, 50), {1600, 1080}, {800, 540}),
              "201 \u00D7 100 px");
    EXPECT_EQ(layout::cropSizeLabel(Rect::make(0, 0, 100.25, 50.25), {800, 540}, {800, 540}),
              "100 \u00D7 50 px");
    // Halves go away from zero.
    EXPECT_EQ(layout::cropSizeLabel(Rect::make(0, 0, 10.5, 20.5), {800, 540}, {800, 540}),
              "11 \u00D7 21 px");
    // A displayed side below 1 counts as 1, so 10 * 300 / 1 = 3000 on both axes. This also keeps
    // the zero height from being a divisor.
    EXPECT_EQ(layout::cropSizeLabel(Rect::make(0, 0, 10, 10), {300, 300}, {0.5, 0}),
              "3000 \u00D7 3000 px");
}

TEST(InlineTextField, IsHeldToItsWidthsAndPlacedRightOfTheAnchor) {
    EXPECT_EQ(layout::inlineTextFieldWidth(12), 80);
    EXPECT_EQ(layout::inlineTextFieldWidth(200), 200);
    EXPECT_EQ(layout::inlineTextFieldWidth(900), 350);
    // The centre is 50 to the right of the anchor and 12 below it, but x never drops under 60: an
    // anchor at 2 would give 52.
    EXPECT_EQ(layout::inlineTextFieldCenter({100, 40}), (Point{150, 52}));
    EXPECT_EQ(layout::inlineTextFieldCenter({2, 0}), (Point{60, 12}));
}

TEST(InlineTextField, StaysOnTheCanvasNearItsEdges) {
    const Size canvas{800, 540};
    const Size field{200, 26};
    struct Case {
        const char* name;
        Point anchor;
        Rect expected;
    };
    // The first frame is centred at (150, 52), so it starts at (150 - 100, 52 - 13) = (50, 39).
    // Near the edges the origin is capped at 800 - 200 = 600 and 540 - 26 = 514.
    const Case cases[] = {
        {"room around it", {100, 40}, Rect::make(50, 39, 200, 26)},
        {"near the right edge", {780, 40}, Rect::make(600, 39, 200, 26)},
        {"near the bottom", {100, 535}, Rect::make(50, 514, 200, 26)},
        {"in the bottom right corner", {799, 539}, Rect::make(600, 514, 200, 26)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::inlineTextFieldFrame(c.anchor, field, canvas), c.expected) << c.name;
}

} // namespace
