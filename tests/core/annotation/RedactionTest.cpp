#include "AnnotationTestSupport.h"

#include "core/annotation/AnnotationRedaction.h"
#include "core/image/GaussianBlur.h"
#include "core/image/Pixellate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

using namespace annotation_test;
namespace geometry = tandle::AnnotationRenderGeometry;
namespace redaction = tandle::AnnotationRedaction;

namespace {

using Rgba = std::array<std::uint8_t, 4>;

// An image of its own pixels, with a view for the operations under test.
struct Bitmap {
    int width;
    int height;
    std::vector<std::uint8_t> bytes;

    Bitmap(int w, int h, const std::function<Rgba(int, int)>& fill)
        : width(w), height(h), bytes(static_cast<std::size_t>(w * h * 4)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = fill(x, y);
                std::copy(c.begin(), c.end(), at(x, y));
            }
    }
    RgbaPixels view() { return {bytes.data(), width, height, width * 4}; }
    std::uint8_t* at(int x, int y) { return bytes.data() + (y * width + x) * 4; }
    Rgba pixel(int x, int y) {
        const std::uint8_t* p = at(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
};

// Red follows x, green follows y: every pixel differs from its neighbours.
Rgba gradient(int x, int y) {
    return {static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y % 256), 40, 255};
}

TEST(Pixellate, CellsOfThirtyPixelsAnchoredAtTheBoxCentre) {
    Bitmap image(400, 200, gradient);
    const auto applied =
        redaction::apply(image.view(), {box(AnnotationTool::pixelate, 50, 50, 300, 100)},
                         geometry::renderScale(400, 200, std::nullopt));
    EXPECT_EQ(applied, 1);
    // The centre (200, 100) is a cell corner; cells run every 30 pixels from it.
    for (const int edge : {80, 110, 140, 170, 200, 230, 260, 290, 320}) {
        EXPECT_NE(image.pixel(edge - 1, 95), image.pixel(edge, 95)) << edge;
        EXPECT_EQ(image.pixel(edge, 95), image.pixel(edge + 29, 95)) << edge;
    }
    EXPECT_NE(image.pixel(150, 99), image.pixel(150, 100));
    EXPECT_EQ(image.pixel(150, 100), image.pixel(150, 129));
    // A cell is the mean of its pixels: columns 200..229 average 214.5, rows 100..129 114.5.
    EXPECT_EQ(image.pixel(210, 110), (Rgba{215, 115, 40, 255}));
    // Outside the box nothing changes, right up to its edge.
    EXPECT_EQ(image.pixel(49, 60), gradient(49, 60));
    EXPECT_EQ(image.pixel(350, 60), gradient(350, 60));
    EXPECT_EQ(image.pixel(100, 150), gradient(100, 150));
    EXPECT_EQ(image.pixel(100, 49), gradient(100, 49));
}

TEST(Pixellate, CellSizeIsATenthHeldBetweenTheScaledBounds) {
    EXPECT_DOUBLE_EQ(redaction::cellSize(300, 100, 1), 30);
    EXPECT_DOUBLE_EQ(redaction::cellSize(50, 50, 2), 24); // 5 raised to 12 x 2
    EXPECT_DOUBLE_EQ(redaction::cellSize(1000, 200, 1), 30);
    EXPECT_DOUBLE_EQ(redaction::cellSize(150, 400, 1.5), 40);
}

TEST(Pixellate, CellsAtScaleTwoAreTwentyFourPixels) {
    // 200 x 200 pixels shown at 100 x 100 points; a 25-point box is 50 pixels.
    Bitmap image(200, 200, gradient);
    redaction::apply(image.view(), {box(AnnotationTool::pixelate, 40, 40, 25, 25)},
                     geometry::renderScale(200, 200, Size{100, 100}));
    // Centre at pixel 105: edges at 81 and 105 and 129 inside the region 80..130.
    EXPECT_NE(image.pixel(80, 100), image.pixel(81, 100));
    EXPECT_EQ(image.pixel(81, 100), image.pixel(104, 100));
    EXPECT_NE(image.pixel(104, 100), image.pixel(105, 100));
    EXPECT_EQ(image.pixel(105, 100), image.pixel(128, 100));
}

TEST(GaussianBlur, SpreadsOnlyInsideItsRegion) {
    // Black left half, white right half; the blur covers the middle.
    Bitmap image(200, 100, [](int x, int) -> Rgba {
        const std::uint8_t v = x < 100 ? 0 : 255;
        return {v, v, v, 255};
    });
    gaussianBlur(image.view(), PixelRect{60, 20, 80, 60}, 8);
    const auto grey = [&](int x, int y) { return image.pixel(x, y)[0]; };
    EXPECT_GT(grey(99, 50), 60);
    EXPECT_LT(grey(100, 50), 195);
    EXPECT_LT(grey(95, 50), grey(99, 50));
    EXPECT_LT(grey(99, 50), grey(104, 50));
    // Just outside the region the edge is as sharp as before.
    EXPECT_EQ(image.pixel(99, 19), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(image.pixel(100, 80), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(image.pixel(59, 50), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(image.pixel(140, 50), (Rgba{255, 255, 255, 255}));
    // Far from the edge the halves keep their colour: the blur has a limited reach.
    EXPECT_EQ(grey(61, 50), 0);
    EXPECT_EQ(grey(139, 50), 255);
}

TEST(GaussianBlur, RepeatsTheEdgesOfTheImage) {
    // A uniform, half-transparent image stays exactly as it was up to its corners, so the
    // world beyond the image is neither black nor clear.
    Bitmap image(50, 40, [](int, int) { return Rgba{60, 90, 30, 128}; });
    gaussianBlur(image.view(), PixelRect{-10, -10, 100, 100}, 12);
    for (const auto& [x, y] : {std::pair{0, 0}, {49, 39}, {25, 20}, {0, 39}})
        EXPECT_EQ(image.pixel(x, y), (Rgba{60, 90, 30, 128}));
}

TEST(GaussianBlur, SpreadsALineByItsStandardDeviation) {
    // A bright column spreads across x with a variance of sigma squared.
    Bitmap image(201, 20, [](int x, int) -> Rgba {
        const std::uint8_t v = x == 100 ? 255 : 0;
        return {v, v, v, 255};
    });
    for (const double sigma : {3.0, 7.5, 14.0}) {
        Bitmap copy = image;
        gaussianBlur(copy.view(), PixelRect{0, 0, 201, 20}, sigma);
        double mass = 0, moment = 0;
        for (int x = 0; x < 201; ++x) {
            const double v = copy.pixel(x, 10)[0];
            mass += v;
            moment += v * (x - 100) * (x - 100);
        }
        EXPECT_NEAR(std::sqrt(moment / mass), sigma, sigma * 0.1) << sigma;
        EXPECT_NEAR(mass, 255, 12) << sigma; // nothing lost but rounding
    }
}

TEST(GaussianBlur, BoxRadiiAddUpToTheVariance) {
    for (const double sigma : {1.0, 5.0, 24.0, 120.0}) {
        const auto radii = gaussianBoxRadii(sigma);
        double variance = 0;
        for (const int r : radii)
            variance += ((2.0 * r + 1) * (2.0 * r + 1) - 1) / 12;
        EXPECT_NEAR(std::sqrt(variance), sigma, sigma * 0.1 + 0.3) << sigma;
    }
    EXPECT_EQ(gaussianBoxRadii(0), (std::array<int, 3>{0, 0, 0}));
}

TEST(Redaction, LaterRedactionsWorkOnEarlierResults) {
    const auto scale = geometry::renderScale(300, 200, std::nullopt);
    const auto first = box(AnnotationTool::pixelate, 20, 20, 150, 120);
    const auto second = box(AnnotationTool::blur, 100, 60, 150, 100);

    Bitmap together(300, 200, gradient);
    EXPECT_EQ(redaction::apply(together.view(), {first, second}, scale), 2);

    Bitmap inTurn(300, 200, gradient);
    redaction::apply(inTurn.view(), {first}, scale);
    redaction::apply(inTurn.view(), {second}, scale);
    EXPECT_EQ(together.bytes, inTurn.bytes);

    Bitmap reversed(300, 200, gradient);
    redaction::apply(reversed.view(), {second, first}, scale);
    EXPECT_NE(together.bytes, reversed.bytes);
}

TEST(Redaction, SkipsTinyBoxesOtherMarksAndBoxesOffTheImage) {
    // 20 x 20 pixels shown at 100 x 100 points: a 10-point box is 2 pixels.
    Bitmap small(20, 20, gradient);
    const auto before = small.bytes;
    const auto scale = geometry::renderScale(20, 20, Size{100, 100});
    EXPECT_EQ(redaction::apply(small.view(),
                               {box(AnnotationTool::pixelate, 10, 10, 10, 10),
                                box(AnnotationTool::rectangle, 0, 0, 100, 100),
                                box(AnnotationTool::blur, 200, 200, 50, 50),
                                box(AnnotationTool::blur, -90, 0, 60, 60)},
                               scale),
              0);
    EXPECT_EQ(small.bytes, before);
}

} // namespace
