/*
 * Checks how text becomes a colour. Each row gives a text and the colour expected from it, or
 * none, and a single parameterised test reads the text and compares the four channels. The rows
 * show two separate steps: the length is counted in characters after trimming and removing one
 * hash, then hexadecimal digits are read up to the first other character.
 */
#include "core/annotation/Color.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using tandle::Color;

namespace {

struct HexCase {
    const char* name;
    std::string text;
    std::optional<Color> expected;
};

// Shows the row's name when gtest prints the parameter.
std::ostream& operator<<(std::ostream& out, const HexCase& c) {
    return out << c.name;
}

class HexColor : public testing::TestWithParam<HexCase> {};

TEST_P(HexColor, ReadsSixOrEightCharacters) {
    const auto& c = GetParam();
    const auto color = Color::fromHex(c.text);
    // Must be an ASSERT: it leaves the test on a mismatch, so expected is not dereferenced while
    // empty.
    ASSERT_EQ(color.has_value(), c.expected.has_value()) << c.text;
    if (!color)
        return;
    EXPECT_DOUBLE_EQ(color->red, c.expected->red);
    EXPECT_DOUBLE_EQ(color->green, c.expected->green);
    EXPECT_DOUBLE_EQ(color->blue, c.expected->blue);
    EXPECT_DOUBLE_EQ(color->alpha, c.expected->alpha);
}

// Hexadecimal 3B is 59 and 30 is 48; six digits mean full opacity.
const Color redOrange{1, 59 / 255.0, 48 / 255.0, 1};

// Digits read before a stop form the low end of the number: "FFzzzz" reads as 0000FF, which is
// blue, and "FF00é0" as 00FF00, which is green. With eight digits the last two are alpha, 80 being
// 128.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexColor,
    testing::Values(HexCase{"SixDigitsWithHash", "#FF3B30", redOrange},
                    HexCase{"EightDigitsWithoutHash", "FF3B3080",
                            Color{1, 59 / 255.0, 48 / 255.0, 128 / 255.0}},
                    HexCase{"LowerCase", "#ff3b30", redOrange},
                    HexCase{"SpacesAndLineBreakAround", "  #FF3B30\n", redOrange},
                    HexCase{"ThreeDigits", "#FFF", std::nullopt},
                    HexCase{"FiveDigits", "#FFFFF", std::nullopt},
                    HexCase{"SevenDigits", "#FF3B300", std::nullopt},
                    HexCase{"Empty", "", std::nullopt}, HexCase{"HashOnly", "#", std::nullopt},
                    HexCase{"FirstCharacterNotADigit", "G12345", std::nullopt},
                    // The scan stops at G; the length test still counts six characters.
                    HexCase{"ScanStopsAtANonDigit", "12345G",
                            Color{0x01 / 255.0, 0x23 / 255.0, 0x45 / 255.0, 1}},
                    HexCase{"TwoDigitsThenNonDigitGiveBlue", "#FFzzzz", Color{0, 0, 1, 1}},
                    // Characters, not bytes: "é" is one.
                    HexCase{"NonLatinCountsAsOneCharacter", "FF00é0", Color{0, 1, 0, 1}},
                    HexCase{"TwoHashes", "##FF3B30", std::nullopt},
                    HexCase{"Emoji", "🟥🟥🟥🟥🟥🟥", std::nullopt},
                    HexCase{"HebrewText", "#אדום", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
