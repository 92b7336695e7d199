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

    EXPECT_EQ(layout::blurPreviewRects(elements, std::nullopt),
              (std::vector<Rect>{first.boundingRect(), second.boundingRect()}));

    // Dragged alone: the moved copy replaces the stored one, at the end of the list.
    const auto moved = first.offsetBy(30, 5);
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
    const MultiRectMask mask{{Rect::make(0, 0, 2, 50), Rect::make(10, 10, 2.5, 2.5),
                              Rect::make(0, 0, 50, 2), Rect::make(5, 5, 40, 30)}};
    EXPECT_EQ(mask.drawnRects(),
              (std::vector<Rect>{Rect::make(10, 10, 2.5, 2.5), Rect::make(5, 5, 40, 30)}));
}

TEST(CanvasVisibility, ThresholdsOfMarqueeCropOverlayAndGrid) {
    EXPECT_FALSE(layout::showsMarquee(Rect::make(0, 0, 40, 1)));
    EXPECT_TRUE(layout::showsMarquee(Rect::make(0, 0, 1.5, 1.5)));
    EXPECT_FALSE(layout::showsCropOverlay(std::nullopt));
    EXPECT_FALSE(layout::showsCropOverlay(Rect::make(0, 0, 2, 50)));
    EXPECT_TRUE(layout::showsCropOverlay(Rect::make(0, 0, 2.1, 50)));
    EXPECT_FALSE(layout::showsThirdsGrid(Rect::make(0, 0, 59, 200)));
    EXPECT_TRUE(layout::showsThirdsGrid(Rect::make(0, 0, 60, 60)));
}

TEST(CanvasVisibility, ShortArrowsAndStrokesShowNothing) {
    EXPECT_FALSE(layout::showsOnCanvas(element(AnnotationTool::arrow, {10, 10}, {12, 10})));
    EXPECT_TRUE(layout::showsOnCanvas(element(AnnotationTool::arrow, {10, 10}, {12.1, 10})));
    // An arrow to the top-left corner is an ordinary arrow.
    EXPECT_TRUE(layout::showsOnCanvas(element(AnnotationTool::arrow, {50, 50}, {0, 0})));
    EXPECT_FALSE(layout::showsOnCanvas(element(AnnotationTool::pen, {1, 1}, {}, {{1, 1}})));
    EXPECT_TRUE(
        layout::showsOnCanvas(element(AnnotationTool::highlighter, {1, 1}, {}, {{1, 1}, {4, 1}})));
    EXPECT_TRUE(layout::showsOnCanvas(element(AnnotationTool::text, {1, 1}, {1, 1})));
}

TEST(CropControls, SitUnderTheBoxOrAboveItNearTheBottom) {
    const Size canvas{800, 540};
    struct Case {
        Rect box;
        Point expected;
    };
    const Case cases[] = {
        {Rect::make(200, 100, 200, 100), {300, 232}},
        {Rect::make(0, 100, 100, 100), {85, 232}},    // touching the left edge
        {Rect::make(700, 100, 100, 100), {715, 232}}, // touching the right edge
        {Rect::make(200, 100, 200, 404), {300, 536}}, // 36 points of room: still below
        {Rect::make(200, 100, 200, 405), {300, 68}},  // less room: above
        {Rect::make(200, 20, 200, 500), {300, 32}},   // above, but never higher than 32
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout::cropControlsCenter(c.box, canvas), c.expected) << c.box;
}

TEST(CropControls, LabelsTheBoxInImagePixels) {
    EXPECT_EQ(layout::cropSizeLabel(Rect::make(10, 10, 100.25, 50), {1600, 1080}, {800, 540}),
              "201 \u00D7 100 px");
    EXPECT_EQ(layout::cropSizeLabel(Rect::make(0, 0, 100.25, 50.25), {800, 540}, {800, 540}),
              "100 \u00D7 50 px");
    // Halves go away from zero.
    EXPECT_EQ(layout::cropSizeLabel(Rect::make(0, 0, 10.5, 20.5), {800, 540}, {800, 540}),
              "11 \u00D7 21 px");
    EXPECT_EQ(layout::cropSizeLabel(Rect::make(0, 0, 10, 10), {300, 300}, {0.5, 0}),
              "3000 \u00D7 3000 px");
}

TEST(InlineTextField, IsHeldToItsWidthsAndPlacedRightOfTheAnchor) {
    EXPECT_EQ(layout::inlineTextFieldWidth(12), 80);
    EXPECT_EQ(layout::inlineTextFieldWidth(200), 200);
    EXPECT_EQ(layout::inlineTextFieldWidth(900), 350);
    EXPECT_EQ(layout::inlineTextFieldCenter({100, 40}), (Point{150, 52}));
    EXPECT_EQ(layout::inlineTextFieldCenter({2, 0}), (Point{60, 12}));
}

} // namespace
