/*
 * Checks how detectColor finds a colour in a short text, either as a hex code or in rgb()/rgba()
 * notation, and reports it as an upper-case hex string with alpha. The rgb notation takes priority
 * wherever it stands, and one with an invalid component ends the search instead of falling back to
 * a hex code. Separate tests cover the component fractions and the length limit.
 */
#include "core/text/SmartDetector.h"

#include <gtest/gtest.h>

#include <string>

using namespace tandle;

namespace {

struct ColorCase {
    const char* name;
    std::string text;
    std::optional<std::string> hex; // none: no colour
    // Rows that give no alpha therefore expect a fully opaque colour.
    double alpha = 1;
};

class DetectColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(DetectColor, FindsTheColourOrNothing) {
    const auto& c = GetParam();
    const auto color = SmartDetector::detectColor(c.text);
    // Ends the test when one side has a colour and the other has none, so both optionals can be
    // dereferenced below.
    ASSERT_EQ(color.has_value(), c.hex.has_value()) << c.text;
    if (color) {
        EXPECT_EQ(color->hexString, *c.hex);
        EXPECT_DOUBLE_EQ(color->alpha, c.alpha);
    }
}

// A hex code has three or six digits and must not touch a letter on either side. Eight digits end
// the search even if "#fff" follows, whereas nine are skipped and the later "#123" is found as
// #112233. "Rgb(1, 2, 3)" gives nothing by itself, but a "#" elsewhere in the text lets the
// pattern run and match it. An alpha of 7 is clamped to 1, and one that is not a number, such as
// 1.2.3, also becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, DetectColor,
    ::testing::Values(
        ColorCase{"three_digits_doubled", "#fff", "#FFFFFF"},
        ColorCase{"six_digits_mixed_case_upper_cased", "#a1B2c3", "#A1B2C3"},
        ColorCase{"surrounded_by_white_space", "  \n#00ff00\t", "#00FF00"},
        ColorCase{"four_digits", "#abcd", std::nullopt},
        ColorCase{"five_digits", "#abcde", std::nullopt},
        ColorCase{"seven_digits", "#abcdef1", std::nullopt},
        ColorCase{"eight_digits", "#abcdef12", std::nullopt},
        ColorCase{"eight_digits_then_valid_code", "#abcdef12 #fff", std::nullopt},
        ColorCase{"nine_digits_skipped_for_later_code", "#abcdef123 #123", "#112233"},
        ColorCase{"style_sheet_declaration", "color:#ff8800;", "#FF8800"},
        ColorCase{"in_parentheses_and_quotes", "fill(\"#010203\")", "#010203"},
        ColorCase{"glued_to_a_letter", "a#ffffff", std::nullopt},
        ColorCase{"followed_by_a_letter", "#ffffffg", std::nullopt},
        ColorCase{"rgb", "rgb(255, 0, 0)", "#FF0000"},
        ColorCase{"rgba_capitals_half_alpha", "RGBA(0,128,255,0.5)", "#0080FF", 0.5},
        ColorCase{"alpha_above_one_clamped", "rgba(1, 2, 3, 7)", "#010203", 1},
        ColorCase{"alpha_zero", "rgba(1,2,3,0)", "#010203", 0},
        ColorCase{"alpha_not_a_number", "rgba(1, 2, 3, 1.2.3)", "#010203", 1},
        ColorCase{"alpha_leading_point", "rgba(1,2,3,.25)", "#010203", 0.25},
        ColorCase{"component_256", "rgb(256, 0, 0)", std::nullopt},
        ColorCase{"component_256_hides_hex_code", "rgb(256, 0, 0) #fff", std::nullopt},
        ColorCase{"rgb_wins_over_earlier_hex", "#00ff00 rgb(0, 0, 255)", "#0000FF"},
        ColorCase{"Rgb_first_capital_never_runs_pattern", "Rgb(1, 2, 3)", std::nullopt},
        ColorCase{"Rgb_with_hash_runs_pattern", "Rgb(1, 2, 3) #", "#010203"},
        ColorCase{"arabic_indic_digits_do_not_parse", "rgb(\u0661\u0662, 0, 0)", std::nullopt},
        ColorCase{"hebrew_text_around_code", "\u05E6\u05D1\u05E2 #0f0", "#00FF00"},
        ColorCase{"emoji_before_code", "\U0001F3A8 #abc", "#AABBCC"},
        ColorCase{"empty", "", std::nullopt}, ColorCase{"hash_only", "#", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DetectColor, GivesComponentsAsFractionsOf255) {
    const auto color = SmartDetector::detectColor("#fff");
    ASSERT_TRUE(color);
    EXPECT_EQ(*color, (DetectedColor{"#FFFFFF", 1, 1, 1, 1}));
    const auto red = SmartDetector::detectColor("rgb(51, 102, 0)");
    ASSERT_TRUE(red);
    // 51 / 255 is 0.2 and 102 / 255 is 0.4. These are not exact in binary, hence the comparison
    // with tolerance.
    EXPECT_DOUBLE_EQ(red->red, 0.2);
    EXPECT_DOUBLE_EQ(red->green, 0.4);
    EXPECT_DOUBLE_EQ(red->blue, 0.0);
}

TEST(DetectColor, LooksOnlyAtTextsOfAtMost100Characters) {
    const std::string code = "#abc";
    // 95 letters, a space and the four characters of the code reach the limit of 100 exactly.
    EXPECT_TRUE(SmartDetector::detectColor(std::string(95, 'x') + " " + code));
    // The limit holds before trimming.
    EXPECT_FALSE(SmartDetector::detectColor(std::string(97, ' ') + code));
    // Characters, not bytes: 95 two-byte letters, a space and the code make 100.
    std::string greek;
    // The finished text takes 195 bytes, so a limit counted in bytes would reject it.
    for (int i = 0; i < 95; ++i)
        greek += "\u03B1";
    EXPECT_TRUE(SmartDetector::detectColor(greek + " " + code));
}

} // namespace
