/*
 * Checks the step from display points to image pixels used for rendering and export. renderScale
 * relates the pixel size of an image to the size it is shown at, and the resulting scale is passed
 * on to the export crop and redaction functions, which return whole-pixel rectangles.
 * clampedPixelRect takes no scale, as its input is already in pixels. The limits differ between
 * the functions, so the tables pin values on both sides of them.
 */
#include "AnnotationTestSupport.h"

#include "core/annotation/AnnotationRenderGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace annotation_test;
namespace geometry = tandle::AnnotationRenderGeometry;

namespace tandle {
// Stands in tandle because gtest finds a printer through the namespace of the printed type. Square
// brackets tell pixel rectangles from the round ones of Rect in a failure message.
inline std::ostream& operator<<(std::ostream& out, const PixelRect& r) {
    return out << "[" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "]";
}
} // namespace tandle

namespace {

TEST(RenderScale, FollowsTheDisplaySize) {
    const auto half = geometry::renderScale(1600, 1080, Size{800, 540});
    EXPECT_DOUBLE_EQ(half.sx, 2);
    EXPECT_DOUBLE_EQ(half.sy, 2);
    EXPECT_DOUBLE_EQ(half.s, 2);
    EXPECT_EQ(half.map({10, 20}), (Point{20, 40}));

    const auto unequal = geometry::renderScale(1000, 300, Size{500, 300});
    // The single factor is the mean of both axes: (2 + 1) / 2.
    EXPECT_DOUBLE_EQ(unequal.s, 1.5);

    const auto none = geometry::renderScale(640, 480, std::nullopt);
    EXPECT_DOUBLE_EQ(none.s, 1);
    // Display sides of a point or less count as one point.
    const auto tiny = geometry::renderScale(30, 40, Size{0.5, 0});
    EXPECT_DOUBLE_EQ(tiny.sx, 30);
    EXPECT_DOUBLE_EQ(tiny.sy, 40);
}

// The size limit is in points: 5 points are refused here though they are 10 pixels, while 6 pixels
// at scale 1 are accepted in the next test.
TEST(ExportCrop, TakesTheWholeImageWithoutABoxOrForASmallOne) {
    const auto scale = geometry::renderScale(1600, 1080, Size{800, 540});
    const PixelRect whole{0, 0, 1600, 1080};
    EXPECT_EQ(geometry::exportCropRect(std::nullopt, 1600, 1080, scale), whole);
    EXPECT_EQ(geometry::exportCropRect(Rect::make(10, 10, 5, 300), 1600, 1080, scale), whole);
    EXPECT_EQ(geometry::exportCropRect(Rect::make(10, 10, 300, 5), 1600, 1080, scale), whole);
    EXPECT_EQ(geometry::exportCropRect(Rect::make(10, 10, 6, 6), 1600, 1080, scale),
              (PixelRect{20, 20, 12, 12}));
}

TEST(ExportCrop, IsCutAtTheImageAndKeepsItsOriginTenPixelsIn) {
    const auto scale = geometry::renderScale(1600, 1080, Size{800, 540});
    EXPECT_EQ(geometry::exportCropRect(Rect::make(100, 50, 200, 100), 1600, 1080, scale),
              (PixelRect{200, 100, 400, 200}));
    // Cut at 800 x 540 points, which leaves 100 x 40 points, or 200 x 80 pixels. A 3 x 3 point
    // remainder, as in the next check, is too small and gives the whole image, so the size is
    // judged after the cut.
    EXPECT_EQ(geometry::exportCropRect(Rect::make(700, 500, 300, 300), 1600, 1080, scale),
              (PixelRect{1400, 1000, 200, 80}));
    // A box whose part on the image is a sliver at the far corner.
    EXPECT_EQ(geometry::exportCropRect(Rect::make(797, 537, 30, 30), 1600, 1080,
                                       geometry::renderScale(1600, 1080, Size{800, 540})),
              (PixelRect{0, 0, 1600, 1080}));
    const auto one = geometry::renderScale(100, 100, std::nullopt);
    EXPECT_EQ(geometry::exportCropRect(Rect::make(95, 95, 4.9, 50), 100, 100, one),
              (PixelRect{0, 0, 100, 100}));
    // The origin may be at most 100 - 10 = 90, so (92, 93) moves back to (90, 90) while the size
    // stays 8 x 7.
    EXPECT_EQ(geometry::exportCropRect(Rect::make(92, 93, 8, 7), 100, 100, one),
              (PixelRect{90, 90, 8, 7}));
    // Narrower than 10 pixels: the origin is 0.
    EXPECT_EQ(geometry::exportCropRect(Rect::make(2, 2, 6, 6), 8, 8, one), (PixelRect{0, 0, 6, 6}));
}

TEST(ExportCrop, KeepsOnlyThePartOfABoxOnTheImage) {
    // A box reaching past the left edge cuts at 0 and ends where the box ends.
    const auto scale = geometry::renderScale(400, 300, std::nullopt);
    EXPECT_EQ(geometry::exportCropRect(Rect::make(-5, 10, 20, 50), 400, 300, scale),
              (PixelRect{0, 10, 15, 50}));
    EXPECT_EQ(geometry::exportCropRect(Rect::make(-100, -100, 600, 500), 400, 300, scale),
              (PixelRect{0, 0, 400, 300}));
}

// A negative origin moves to 0 and the size is kept: -20 with a width of 100 gives 0 to 100, where
// the export crop would leave 80. Fractions are dropped, so 30.9 becomes 30, and at least one
// pixel remains even for an empty or far-off rectangle.
TEST(PixelCrop, HoldsTheRectangleToTheImage) {
    struct Case {
        Rect asked;
        PixelRect expected;
    };
    const Case cases[] = {
        {Rect::make(100, 50, 400, 200), {100, 50, 400, 200}},
        {Rect::make(1590, 1075, 400, 200), {1590, 1075, 10, 5}},
        {Rect::make(-20, -20, 100, 100), {0, 0, 100, 100}},
        {Rect::make(5000, 5000, 10, 10), {1599, 1079, 1, 1}},
        {Rect::make(10, 10, 0, 0), {10, 10, 1, 1}},
        {Rect::make(10.6, 20.2, 30.9, 40.5), {10, 20, 30, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geometry::clampedPixelRect(c.asked, 1600, 1080), c.expected) << c.asked;
}

TEST(RedactionRegion, ScalesRoundsAndCuts) {
    const auto scale = geometry::renderScale(200, 100, Size{100, 50});
    EXPECT_EQ(geometry::redactionRegion(Rect::make(10.2, 5, 20, 10), scale, 200, 100),
              (PixelRect{20, 10, 40, 20}));
    EXPECT_EQ(geometry::redactionRegion(Rect::make(90, 40, 40, 40), scale, 200, 100),
              (PixelRect{180, 80, 20, 20}));
    // Far beyond the image and, once scaled, beyond a 32-bit integer too; the answer is still no
    // region.
    EXPECT_EQ(geometry::redactionRegion(Rect::make(1e12, 0, 40, 40), scale, 200, 100),
              std::nullopt);
    const auto small = geometry::renderScale(20, 20, Size{100, 100});
    // At 0.2 pixels per point, 10 points are 2 pixels and refused, while 10.5 points are 2.1 and
    // accepted. Both round to 2, so the limit is applied before rounding.
    EXPECT_EQ(geometry::redactionRegion(Rect::make(0, 0, 10, 50), small, 20, 20), std::nullopt);
    EXPECT_EQ(geometry::redactionRegion(Rect::make(0, 0, 10.5, 50), small, 20, 20),
              (PixelRect{0, 0, 2, 10}));
}

} // namespace
