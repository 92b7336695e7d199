/*
 * Checks the bounding rectangle, offset and equality of annotation elements, and the text names
 * and groupings of tools and resize handles. The bounds checks are table-driven: each row pairs an
 * element with its exact rectangle, and one parameterised test compares them. The remaining tests
 * build their elements with the shared element() helper, which generates an id per call, so tests
 * that need two equal elements start from a copy or from an offset that is undone.
 */
#include "AnnotationTestSupport.h"

#include "core/annotation/AnnotationResizeHandle.h"

#include <gtest/gtest.h>

using namespace annotation_test;

namespace {

struct BoundsCase {
    const char* name;
    AnnotationElement element;
    Rect expected;
};

class BoundingRect : public testing::TestWithParam<BoundsCase> {};

// Compares doubles exactly. That works because 8.5 and the whole numbers in the table have exact
// binary forms, so 6 * 8.5 + 12 is precisely 63.
TEST_P(BoundingRect, FollowsTheRulesOfItsTool) {
    EXPECT_EQ(GetParam().element.boundingRect(), GetParam().expected) << GetParam().name;
}

using T = AnnotationTool;

// A callout is 8.5 points per character plus 12, at least 46 wide and 24 high: ten characters give
// 97, four give exactly 46, and none would give 12 but is raised to 46. The row name becomes part
// of the test name, so gtest needs it unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Elements, BoundingRect,
    testing::Values(
        BoundsCase{"EmptyCalloutAtOnePoint", element(T::text, {5, 7}, {5, 7}),
                   Rect::make(5, 7, 46, 24)},
        BoundsCase{"TenCharacterCallout", element(T::text, {0, 0}, {0, 0}, {}, 4, "abcdefghij"),
                   Rect::make(0, 0, 97, 24)},
        BoundsCase{"FourCharacterCallout", element(T::text, {0, 0}, {0, 0}, {}, 4, "abcd"),
                   Rect::make(0, 0, 46, 24)},
        // Characters are what the user sees (grapheme clusters), not bytes or code points: a
        // family emoji is one, a Hebrew letter with its points is one, the space counts.
        BoundsCase{"CyrillicCallout", element(T::text, {0, 0}, {0, 0}, {}, 4, "Привет"),
                   Rect::make(0, 0, 6 * 8.5 + 12, 24)},
        BoundsCase{"EmojiCallout",
                   element(T::text, {0, 0}, {0, 0}, {}, 4,
                           "👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩"
                           "‍"
                           "👧"),
                   Rect::make(0, 0, 5 * 8.5 + 12, 24)},
        BoundsCase{"HebrewCallout", element(T::text, {0, 0}, {0, 0}, {}, 4, "שָׁלוֹם עוֹלָם"),
                   Rect::make(0, 0, 9 * 8.5 + 12, 24)},
        BoundsCase{"DraggedWiderThanItsText", element(T::text, {0, 0}, {200, 10}, {}, 4, "ab"),
                   Rect::make(0, 0, 200, 24)},
        BoundsCase{"CalloutEndAboveAndLeftOfStart", element(T::text, {100, 100}, {40, 60}),
                   Rect::make(40, 60, 60, 40)},
        BoundsCase{"StepBadgeIgnoresItsEnd", element(T::stepBadge, {100, 100}, {500, 3}),
                   Rect::make(86, 86, 28, 28)},
        BoundsCase{"ShortArrowGrowsFromItsCorner", element(T::arrow, {50, 50}, {50, 52}),
                   Rect::make(50, 50, 10, 10)},
        BoundsCase{"BackwardArrow", element(T::arrow, {80, 90}, {20, 30}),
                   Rect::make(20, 30, 60, 60)},
        BoundsCase{"ExactlyTenIsRaisedToo", element(T::rectangle, {0, 0}, {10, 11}),
                   Rect::make(0, 0, 10, 11)},
        BoundsCase{"PenFromItsPointsOnly", element(T::pen, {-100, -100}, {300, 300}, {{5, 5}}),
                   Rect::make(5, 5, 10, 10)},
        BoundsCase{"HighlighterSpan", element(T::highlighter, {0, 0}, {0, 0}, {{3, 9}, {40, 2}}),
                   Rect::make(3, 2, 37, 10)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnnotationElement, OffsetMovesStartEndAndEveryPointOnly) {
    auto stroke = element(AnnotationTool::pen, {1, 2}, {3, 4}, {{0, 0}, {10, -5}});
    auto moved = stroke.offsetBy(5, -2);
    EXPECT_EQ(moved.id, stroke.id);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(moved.startPoint, (Point{6, 0}));
    EXPECT_EQ(moved.endPoint, (Point{8, 2}));
    EXPECT_EQ(moved.points, (std::vector<Point>{{5, -2}, {15, -7}}));
    moved = moved.offsetBy(-5, 2);
    // Whole-number offsets undo exactly. This also shows that offsetBy left the source alone: had
    // stroke moved too, its start would be (6, 0) instead of (1, 2).
    EXPECT_EQ(moved, stroke);

    auto arrow = element(AnnotationTool::arrow, {0, 0}, {1, 1});
    EXPECT_TRUE(arrow.offsetBy(3, 3).points.empty());
}

TEST(AnnotationElement, EqualityTakesEveryField) {
    auto badge = element(AnnotationTool::stepBadge, {1, 1}, {1, 1});
    // A copy shares the id; a second element() call would bring its own and differ from the start.
    auto copy = badge;
    EXPECT_EQ(copy, badge);
    copy.stepNumber = 2;
    EXPECT_NE(copy, badge);
    // Back to an equal copy, so that the extra point is the single difference.
    copy = badge;
    copy.points.push_back({0, 0});
    EXPECT_NE(copy, badge);
}

TEST(AnnotationTool, RawValuesAreTheCaseNamesAndCaseSensitive) {
    // Looping over the list brings a newly listed tool into the round trip without a change here.
    for (auto tool : allAnnotationTools)
        EXPECT_EQ(annotationToolFromRawValue(rawValue(tool)), tool);
    EXPECT_EQ(rawValue(AnnotationTool::stepBadge), "stepBadge");
    EXPECT_EQ(annotationToolFromRawValue("Arrow"), std::nullopt);
    EXPECT_EQ(annotationToolFromRawValue("stepbadge"), std::nullopt);
    EXPECT_EQ(annotationToolFromRawValue(""), std::nullopt);
    for (auto h : allAnnotationResizeHandles)
        EXPECT_EQ(annotationResizeHandleFromRawValue(rawValue(h)), h);
    EXPECT_EQ(annotationResizeHandleFromRawValue("TopLeading"), std::nullopt);
    EXPECT_EQ(annotationResizeHandleFromRawValue("center"), std::nullopt);
}

TEST(AnnotationTool, ShapeAndRedactionColumns) {
    std::vector<AnnotationTool> shapes, redactions;
    for (auto tool : allAnnotationTools) {
        if (isShape(tool))
            shapes.push_back(tool);
        if (isRedaction(tool))
            redactions.push_back(tool);
    }
    // Order counts in this comparison: the tools are collected in the order of allAnnotationTools.
    EXPECT_EQ(shapes, (std::vector{T::arrow, T::rectangle, T::oval}));
    EXPECT_EQ(redactions, (std::vector{T::pixelate, T::blur}));
    EXPECT_EQ(allAnnotationTools.front(), T::select);
    EXPECT_EQ(allAnnotationTools.back(), T::crop);
}

} // namespace
