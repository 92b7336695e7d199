/*
 * Checks where a panel's lower-left corner goes for a pointer, a panel size and a visible frame,
 * with y growing upwards. The panel opens 8 points right of and below the pointer, flips to the
 * other side on an axis where it does not fit, and is then held inside the frame.
 */
#include "core/model/PickerPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tandle;

namespace {

struct PlacementCase {
    const char* name;
    Point mouse;
    Size panel;
    Rect frame;
    Point origin;

    friend void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }
};

// A 1440×875 visible frame above a 25-point dock strip.
const Rect screen = Rect::make(0, 25, 1440, 875);

} // namespace

class PickerPlacementOrigin : public testing::TestWithParam<PlacementCase> {};

TEST_P(PickerPlacementOrigin, PlacesPanelBesideThePointerInsideTheFrame) {
    const auto& c = GetParam();
    EXPECT_EQ(PickerPlacement::origin(c.mouse, c.panel, c.frame), c.origin);
}

// BelowRight: x is 500 + 8, y is 600 - 8 - 400 = 192. AboveIsClampedUnderTheTop: below would be
// -108, above would end at 1508, so y becomes 900 - 800 = 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickerPlacementOrigin,
    testing::Values(
        PlacementCase{"BelowRight", {500, 600}, {300, 400}, screen, {508, 192}},
        PlacementCase{"NearRightEdgeOpensLeft", {1340, 600}, {300, 400}, screen, {1032, 192}},
        PlacementCase{"NearBottomOpensAbove", {500, 100}, {300, 400}, screen, {508, 108}},
        PlacementCase{"AboveIsClampedUnderTheTop", {500, 700}, {300, 800}, screen, {508, 100}},
        PlacementCase{"ExactFitStaysRight", {1132, 600}, {300, 400}, screen, {1140, 192}},
        PlacementCase{"LeftFlipClampedToLeftEdge", {200, 600}, {1300, 400}, screen, {0, 192}},
        PlacementCase{"LargerThanFrameGoesToLowerLeft", {700, 450}, {2000, 1000}, screen, {0, 25}},
        PlacementCase{"SecondScreenWithNegativeOrigin",
                      {-100, -300},
                      {300, 400},
                      Rect::make(-1920, -1080, 1920, 1080),
                      {-408, -708}}),
    [](const auto& info) { return std::string(info.param.name); });
