/*
 * Checks the crop box as it is picked, resized, moved and clipped against an image. Most tests
 * share one box and one image, given in the same coordinates, and the functions return a new
 * rectangle instead of changing their input. Unlike an annotation, a crop box does not flip when a
 * handle passes the opposite side; it stops at a minimum of 20 points.
 */
#include "AnnotationTestSupport.h"

#include "core/annotation/CropBoxGeometry.h"

#include <gtest/gtest.h>

using namespace annotation_test;
namespace crop = tandle::CropBoxGeometry;
using H = AnnotationResizeHandle;

namespace {

// Spans x 100 to 300 and y 100 to 200, leaving 100 points of image on each side.
const Rect cropBox = Rect::make(100, 100, 200, 100);
const Rect image = Rect::make(0, 0, 400, 300);

TEST(CropBoxGeometry, HitFindsCornersThenEdgesThenInside) {
    struct Case {
        Point p;
        // The handle, then whether the box was hit at all. A handle found outside the box still
        // gives true, as at (200, 95).
        crop::Hit expected;
    };
    const Case cases[] = {
        {{110, 108}, {H::topLeading, true}}, // 12.8 from the corner
        {{200, 95}, {H::top, true}},
        {{200, 150}, {std::nullopt, true}},
        {{50, 50}, {std::nullopt, false}},
        {{300, 207}, {H::bottomTrailing, true}},
        {{292, 150}, {H::trailing, true}},
        {{91, 150}, {std::nullopt, false}}, // 9 from the leading edge
        {{300, 150}, {H::trailing, true}},  // on the maximum edge, which is not inside
    };
    for (const auto& c : cases)
        EXPECT_EQ(crop::hitTest(cropBox, c.p, 14, 8), c.expected) << c.p;
}

TEST(CropBoxGeometry, ResizeClampsToTheImageAndKeepsTwentyPoints) {
    // Following the pointer would leave 10 points, so the trailing edge stops at 120.
    EXPECT_EQ(crop::resize(cropBox, H::trailing, {110, 150}, image), Rect::make(100, 100, 20, 100));
    EXPECT_EQ(crop::resize(cropBox, H::topLeading, {-50, -50}, image), Rect::make(0, 0, 300, 200));
    EXPECT_EQ(crop::resize(cropBox, H::bottom, {9999, 9999}, image),
              Rect::make(100, 100, 200, 200));
    // The pointer is below the box's bottom at 200, so the top stops at 200 - 20 = 180 while the
    // trailing edge goes to 350.
    EXPECT_EQ(crop::resize(cropBox, H::topTrailing, {350, 290}, image),
              Rect::make(100, 180, 250, 20));
    EXPECT_EQ(crop::resize(cropBox, H::startPoint, {0, 0}, image), cropBox);
    EXPECT_EQ(crop::resize(cropBox, H::endPoint, {0, 0}, image), cropBox);
    // The minimum wins over the clamp near the image's edge.
    EXPECT_EQ(crop::resize(Rect::make(5, 10, 15, 50), H::leading, {3, 30}, image),
              Rect::make(0, 10, 20, 50));
    // The trailing edge stays at 15, so 20 points of width put the leading edge at -5, off the
    // image.
    EXPECT_EQ(crop::resize(Rect::make(5, 10, 10, 50), H::leading, {3, 30}, image),
              Rect::make(-5, 10, 20, 50));
}

TEST(CropBoxGeometry, MoveStaysInsideAndEndsFlushWhenTooLarge) {
    EXPECT_EQ(crop::move(cropBox, {500, -500}, image), Rect::make(200, 0, 200, 100));
    EXPECT_EQ(crop::move(cropBox, {-500, 500}, image), Rect::make(0, 200, 200, 100));
    EXPECT_EQ(crop::move(cropBox, {10, 5}, image), Rect::make(110, 105, 200, 100));
    // A box larger than the image ignores the movement, even a zero one: its far edges rest on the
    // image's, 400 - 500 = -100 and 300 - 400 = -100.
    for (Point t : {Point{0, 0}, Point{-1000, 1000}, Point{37, -4}})
        EXPECT_EQ(crop::move(Rect::make(0, 0, 500, 400), t, image),
                  Rect::make(-100, -100, 500, 400));
}

TEST(CropBoxGeometry, ClippingKeepsOnlyThePartOnTheImage) {
    EXPECT_EQ(crop::clippedToImage(Rect::make(-5, 10, 20, 50), image), Rect::make(0, 10, 15, 50));
    EXPECT_EQ(crop::clippedToImage(Rect::make(-100, -100, 500, 400), image), image);
    EXPECT_EQ(crop::clippedToImage(cropBox, image), cropBox);
    // Begins exactly on the image's far edge, so nothing of it remains.
    EXPECT_TRUE(crop::clippedToImage(Rect::make(400, 0, 20, 20), image).isEmpty());
}

} // namespace
