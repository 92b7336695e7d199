/*
 * Checks the pointer geometry of annotations: which handle lies under a point, whether a point
 * hits an element, what a handle drag does to its start and end, and which elements a marquee
 * catches. Three parameterised suites feed named rows to the handle, hit and resize functions;
 * plain tests cover the marquee and the segment arithmetic. Many expected values rest on the
 * element's bounding rectangle, whose sides are raised to 10 points, and on the helper's default
 * stroke width of 4.
 */
#include "AnnotationTestSupport.h"

#include "core/annotation/AnnotationGeometry.h"
#include "core/annotation/PlaneMath.h"

#include <gtest/gtest.h>

using namespace annotation_test;
namespace geo = tandle::AnnotationGeometry;
using H = AnnotationResizeHandle;
using T = AnnotationTool;

namespace {

struct HandleCase {
    const char* name;
    AnnotationElement element;
    Point point;
    // Reach around a corner or arrow end. The edge band has its own width: with a radius of 14, a
    // point 13 above the top edge still finds nothing.
    double radius;
    // Empty when the point is on no handle.
    std::optional<H> expected;
};

class HandleAt : public testing::TestWithParam<HandleCase> {};

TEST_P(HandleAt, FindsCornersFirstThenTheEdgeBand) {
    const auto& c = GetParam();
    EXPECT_EQ(geo::handle(c.point, c.element, c.radius), c.expected) << c.name;
}

// Spans x 100 to 150 and y 100 to 140, so its middle is well away from the edges.
const auto rect100 = box(T::rectangle, 100, 100, 50, 40);

// The row names measure from a top edge at 96, four points outside the box's own 100: y 90 is six
// away and found, y 87 is nine away and not. At radius 2 the point (102, 102) is about 2.8 from
// the corner, so the edges decide; top and leading are equally near and top wins. The badge's row
// at (86, 86) is the same kind of tie.
INSTANTIATE_TEST_SUITE_P(
    Elements, HandleAt,
    testing::Values(
        HandleCase{"NearTopLeadingCorner", rect100, {103, 99}, 14, H::topLeading},
        HandleCase{"JustAboveTopEdge", rect100, {125, 97}, 14, H::top},
        HandleCase{"SixFromGrownTopEdge", rect100, {125, 90}, 14, H::top},
        HandleCase{"NineFromGrownTopEdgeIsNothing", rect100, {125, 87}, 14, std::nullopt},
        HandleCase{"MiddleIsNothing", rect100, {125, 120}, 14, std::nullopt},
        HandleCase{"SmallRadiusTieGoesToTop", rect100, {102, 102}, 2, H::top},
        HandleCase{"BottomTrailingCorner", rect100, {150, 140}, 14, H::bottomTrailing},
        HandleCase{"TrailingEdge", rect100, {158, 120}, 14, H::trailing},
        HandleCase{"ArrowEnd", element(T::arrow, {0, 0}, {100, 0}), {95, 5}, 14, H::endPoint},
        HandleCase{
            "ArrowHasNoEdges", element(T::arrow, {0, 0}, {100, 0}), {50, -4}, 14, std::nullopt},
        HandleCase{"BadgeHasEdgesNoCorners",
                   element(T::stepBadge, {100, 100}, {100, 100}),
                   {86, 86},
                   14,
                   H::top},
        HandleCase{"CalloutEdge", element(T::text, {0, 0}, {0, 0}), {-4, 12}, 14, H::leading},
        HandleCase{"PenHasNoHandles",
                   element(T::pen, {0, 0}, {0, 0}, {{0, 0}, {50, 50}}),
                   {0, 0},
                   14,
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The order of the points is part of the result: top before bottom and leading before trailing for
// a box, start before end for an arrow.
TEST(AnnotationGeometry, HandlePointsByKind) {
    EXPECT_EQ(geo::handlePoints(rect100),
              (std::vector<geo::HandlePoint>{{H::topLeading, {100, 100}},
                                             {H::topTrailing, {150, 100}},
                                             {H::bottomLeading, {100, 140}},
                                             {H::bottomTrailing, {150, 140}}}));
    EXPECT_EQ(geo::handlePoints(element(T::arrow, {9, 8}, {1, 2})),
              (std::vector<geo::HandlePoint>{{H::startPoint, {9, 8}}, {H::endPoint, {1, 2}}}));
    // No points for a callout, although handle() does find its edges, as the CalloutEdge row
    // shows.
    EXPECT_TRUE(geo::handlePoints(element(T::text, {0, 0}, {0, 0})).empty());
    // The points come from the bounds, so a 3 x 3 box has its last corner at (10, 10) instead of
    // (3, 3).
    EXPECT_EQ(geo::handlePoints(box(T::blur, 0, 0, 3, 3)).back().point, (Point{10, 10}));
}

struct HitCase {
    const char* name;
    AnnotationElement element;
    Point point;
    double tolerance;
    bool outline; // the outline test rather than the plain one
    bool expected;
};

class Hit : public testing::TestWithParam<HitCase> {};

TEST_P(Hit, MatchesTheShape) {
    const auto& c = GetParam();
    // Both functions take the same arguments, so one table can serve both and the flag picks which
    // is called.
    const bool hit = c.outline ? geo::hitTestOutline(c.element, c.point, c.tolerance)
                               : geo::hitTest(c.element, c.point, c.tolerance);
    EXPECT_EQ(hit, c.expected) << c.name;
}

// Half the stroke width adds to the tolerance: 4 / 2 + 6 = 8, so a point 8 away hits and one 9
// away misses. The point (-8, 0) hits as well, being 8 from the start.
const auto arrow = element(T::arrow, {0, 0}, {100, 0});
// Here the reach is 20 / 2 + 6 = 16.
const auto wideArrow = element(T::arrow, {0, 0}, {100, 0}, {}, 20);
// The reach would be 40 / 2 + 6 = 26, but a pen must first pass its bounds grown by the tolerance.
// Those run from y -6 to 16, so y -20 misses although it is within 26, and y 15 hits.
const auto widePen = element(T::pen, {0, 0}, {0, 0}, {{0, 0}, {100, 0}}, 40);
// One point gives bounds of 50 to 60 on both axes. Grown by 6 they begin at 44, so (44, 44) hits
// and x 43 misses.
const auto dot = element(T::pen, {0, 0}, {0, 0}, {{50, 50}});
const auto square = box(T::rectangle, 0, 0, 100, 100);
// The point (5, 5) is 5 from two sides of this oval's rectangle but much farther than 8 from the
// curve, so the outline must follow the oval and not its box.
const auto ellipse = box(T::oval, 0, 0, 200, 100);

INSTANTIATE_TEST_SUITE_P(
    Elements, Hit,
    testing::Values(HitCase{"ArrowEightAway", arrow, {50, 8}, 6, false, true},
                    HitCase{"ArrowNineAway", arrow, {50, 9}, 6, false, false},
                    HitCase{"WideArrow", wideArrow, {50, 16}, 6, false, true},
                    HitCase{"BeyondArrowStart", arrow, {-8, 0}, 6, false, true},
                    HitCase{"PenGateBeatsWideStroke", widePen, {50, -20}, 6, false, false},
                    HitCase{"PenWithinThreshold", widePen, {50, 15}, 6, false, true},
                    HitCase{"SinglePointPenInGrownBounds", dot, {44, 44}, 6, false, true},
                    HitCase{"SinglePointPenOutside", dot, {43, 50}, 6, false, false},
                    HitCase{"BoxGrownByTolerance", square, {-6, 50}, 6, false, true},
                    // Maximum edges are outside, also when grown.
                    HitCase{"BoxMaximumEdgeIsOutside", square, {106, 50}, 6, false, false},
                    HitCase{"OutlineMissesTheMiddle", square, {50, 50}, 8, true, false},
                    HitCase{"OutlineInside", square, {50, 7}, 8, true, true},
                    HitCase{"OutlineOutside", square, {50, -8}, 8, true, true},
                    HitCase{"OutlineTooFar", square, {50, -9}, 8, true, false},
                    HitCase{"OvalCentre", ellipse, {100, 50}, 8, true, false},
                    HitCase{"OvalRightmost", ellipse, {200, 50}, 8, true, true},
                    HitCase{"OvalNearTop", ellipse, {100, 5}, 8, true, true},
                    HitCase{"OvalCorner", ellipse, {5, 5}, 8, true, false},
                    HitCase{"OutlineOfArrowIsTheHit", arrow, {50, 8}, 6, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The centre is 6 from the curve at its nearest, less than the tolerance of 8. The centre of the
// 200 x 100 oval above is 50 away and misses.
TEST(AnnotationGeometry, SmallOvalHitAtItsCentreWhenTheToleranceCoversIt) {
    EXPECT_TRUE(geo::hitTestOutline(box(T::oval, 0, 0, 12, 40), {6, 20}, 8));
}

struct ResizeCase {
    const char* name;
    AnnotationElement element;
    H handle;
    // Where the pointer is now, as a position and not as a distance moved.
    Point to;
    Point start;
    Point end;
};

class Resize : public testing::TestWithParam<ResizeCase> {};

// The start of a resized box is its smallest corner again, also after a flip. Dragging the top
// leading corner of (10, 10)-(50, 30) to (60, 40) keeps (50, 30) fixed, which then becomes the
// start.
TEST_P(Resize, KeepsTheOppositeSideAndFlips) {
    const auto& c = GetParam();
    const auto resized = geo::resize(c.element, c.handle, c.to);
    EXPECT_EQ(resized.startPoint, c.start) << c.name;
    EXPECT_EQ(resized.endPoint, c.end) << c.name;
    EXPECT_EQ(resized.id, c.element.id);
}

// Edge handles use one coordinate of the pointer, which is why the rows for the leading and
// trailing edges can pass a y of 999 without effect.
const auto r1050 = element(T::rectangle, {10, 10}, {50, 30});
// Three points wide, so its bounds are raised to 10. Dragging the bottom alone therefore also
// moves the end's x from 13 to 20.
const auto thin = element(T::pixelate, {10, 10}, {13, 50});

INSTANTIATE_TEST_SUITE_P(
    Elements, Resize,
    testing::Values(
        ResizeCase{
            "TopLeadingPastTheOppositeCorner", r1050, H::topLeading, {60, 40}, {50, 30}, {60, 40}},
        ResizeCase{"BottomPastTheTop", r1050, H::bottom, {0, 5}, {10, 5}, {50, 10}},
        ResizeCase{"TopTrailing", r1050, H::topTrailing, {70, 0}, {10, 0}, {70, 30}},
        ResizeCase{"BottomLeading", r1050, H::bottomLeading, {0, 80}, {0, 10}, {50, 80}},
        ResizeCase{"Leading", r1050, H::leading, {-5, 999}, {-5, 10}, {50, 30}},
        ResizeCase{"TrailingPastLeading", r1050, H::trailing, {0, 999}, {0, 10}, {10, 30}},
        ResizeCase{"StartPointOfABoxDoesNothing", r1050, H::startPoint, {0, 0}, {10, 10}, {50, 30}},
        // A box thinner than 10 starts from its 10-point bounds.
        ResizeCase{"ThinBoxStartsFromMinimum", thin, H::bottom, {0, 60}, {10, 10}, {20, 60}},
        ResizeCase{"ArrowStart",
                   element(T::arrow, {0, 0}, {100, 0}),
                   H::startPoint,
                   {5, 6},
                   {5, 6},
                   {100, 0}},
        ResizeCase{
            "ArrowEnd", element(T::arrow, {0, 0}, {100, 0}), H::endPoint, {5, 6}, {0, 0}, {5, 6}},
        ResizeCase{"ArrowCornerDoesNothing",
                   element(T::arrow, {0, 0}, {100, 0}),
                   H::topLeading,
                   {5, 6},
                   {0, 0},
                   {100, 0}},
        ResizeCase{"BadgeUnchanged",
                   element(T::stepBadge, {5, 5}, {5, 5}),
                   H::top,
                   {0, -50},
                   {5, 5},
                   {5, 5}},
        ResizeCase{"CalloutUnchanged",
                   element(T::text, {5, 5}, {5, 5}),
                   H::trailing,
                   {90, 5},
                   {5, 5},
                   {5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// A box is caught by its area even when it is not filled, an arrow or pen stroke by its line. This
// is why the large rectangle turns up in all three marquees that have a size.
TEST(AnnotationGeometry, MarqueeCatchesByKind) {
    const auto big = box(T::rectangle, 0, 0, 500, 500);
    const auto diagonal = element(T::arrow, {0, 0}, {100, 100});
    const auto zigzag = element(T::pen, {0, 0}, {0, 0}, {{0, 0}, {100, 0}, {100, 100}});
    // Has a start and an end but no points, so it has no path to meet.
    const auto empty = element(T::pen, {10, 10}, {80, 80});
    const std::vector all{big, diagonal, zigzag, empty};

    // A marquee without width or height catches nothing, even where it runs along or across
    // elements.
    EXPECT_TRUE(geo::elementIds(Rect::make(0, 0, 0, 600), all).empty());
    EXPECT_TRUE(geo::elementIds(Rect::make(0, 0, 600, 0), all).empty());
    EXPECT_EQ(geo::elementIds(Rect::make(200, 200, 10, 10), all), std::set{big.id});
    // Crossed by the diagonal but inside the pen's bounds without meeting its path.
    EXPECT_EQ(geo::elementIds(Rect::make(40, 40, 20, 20), all), (std::set{big.id, diagonal.id}));
    // The pen's last segment crosses this rectangle; no point of it lies inside.
    EXPECT_EQ(geo::elementIds(Rect::make(90, 40, 20, 20), all), (std::set{big.id, zigzag.id}));
    // A pen stroke with no points is never caught.
    EXPECT_FALSE(geo::elementIntersects(empty, Rect::make(0, 0, 100, 100)));
    // Contains the arrow's end at (100, 100), while its start is outside.
    EXPECT_TRUE(geo::elementIntersects(diagonal, Rect::make(95, 95, 50, 50)));
}

TEST(AnnotationGeometry, RectanglesThatOnlyTouchDoNotIntersect) {
    const auto square = box(T::rectangle, 0, 0, 100, 100);
    EXPECT_FALSE(geo::elementIntersects(square, Rect::make(100, 0, 50, 50)));
    EXPECT_FALSE(geo::elementIntersects(square, Rect::make(-50, 100, 50, 50)));
    // Half a point of overlap on both axes is enough.
    EXPECT_TRUE(geo::elementIntersects(square, Rect::make(99.5, 99.5, 50, 50)));
    // Touching gives the default rectangle, not one of zero width at x 10.
    EXPECT_EQ(plane::intersection(Rect::make(0, 0, 10, 10), Rect::make(10, 0, 5, 5)), Rect{});
}

TEST(AnnotationGeometry, SegmentsTouchingOrCrossing) {
    EXPECT_TRUE(geo::segmentsIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}));
    EXPECT_FALSE(geo::segmentsIntersect({0, 0}, {10, 0}, {0, 1}, {10, 1}));
    // An endpoint on the other segment counts; collinear but apart does not.
    EXPECT_TRUE(geo::segmentsIntersect({0, 0}, {10, 0}, {5, 0}, {5, 5}));
    // On one line and sharing the single point (10, 0), which is enough to count.
    EXPECT_TRUE(geo::segmentsIntersect({0, 0}, {10, 0}, {10, 0}, {20, 0}));
    EXPECT_FALSE(geo::segmentsIntersect({0, 0}, {10, 0}, {11, 0}, {20, 0}));
}

TEST(AnnotationGeometry, DistanceToSegment) {
    EXPECT_DOUBLE_EQ(geo::distance({5, 5}, {0, 0}, {10, 0}), 5);
    // The nearest point of the endless line would be (-3, 0), before the start, so the distance is
    // taken to (0, 0): sides 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(geo::distance({-3, 4}, {0, 0}, {10, 0}), 5);
    // A segment without length counts as its one point.
    EXPECT_DOUBLE_EQ(geo::distance({3, 4}, {0, 0}, {0, 0}), 5);
}

} // namespace
