/*
 * Runs texts through detectSyntax and compares the label found with the one expected, then checks
 * the token estimate and the badge strings. The rows fix the precedence between rules: valid JSON
 * wins over the SQL keywords inside it, and a text that satisfies no rule ends as plainText. The
 * tests call static functions directly, so no state passes between them.
 */
#include "core/text/CodeSyntaxDetector.h"

#include <gtest/gtest.h>

#include <string>

using namespace tandle;

namespace {

// The name becomes part of the test's name, so it must be unique within the table and hold only
// letters, digits and underscores.
struct SyntaxCase {
    const char* name;
    std::string text;
    DetectedSyntax syntax;
};

class DetectSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(DetectSyntax, TakesTheEarliestRuleThatHolds) {
    EXPECT_EQ(rawValue(CodeSyntaxDetector::detectSyntax(GetParam().text)),
              rawValue(GetParam().syntax))
        << GetParam().text;
}

using enum DetectedSyntax;

// Markers differ in weight. "import SwiftUI" is enough for Swift on its own, while "struct A {}"
// stays plain until "func" joins it. Python needs a colon too: "import os" with "print(x)" has
// none and stays plain. A pipe counts as shell when a listed command follows it, so "| sudo"
// passes and "| grep" does not.
INSTANTIATE_TEST_SUITE_P(
    Texts, DetectSyntax,
    ::testing::Values(
        SyntaxCase{"empty", "", plainText},
        SyntaxCase{"blanks_and_line_breaks", " \n\t\r\n\u2028", plainText},
        SyntaxCase{"empty_object", "{}", json},
        SyntaxCase{"array_with_white_space_around", "\n  [1, 2] \n", json},
        SyntaxCase{"not_json_in_braces", "{ not json }", plainText},
        SyntaxCase{"unmatched_bracket_never_parsed", "[1, 2}", plainText},
        SyntaxCase{"trailing_comma", "[1, 2,]", plainText},
        SyntaxCase{"json_wins_over_sql", "[\"SELECT a FROM b\", \"WHERE x\"]", json},
        SyntaxCase{"nested_beyond_limit_is_not_json", std::string(513, '[') + std::string(513, ']'),
                   plainText},
        SyntaxCase{"nested_at_limit_is_json", std::string(512, '[') + std::string(512, ']'), json},
        SyntaxCase{"div", "<div>hi</div>", html},
        SyntaxCase{"doctype_any_case", "<!DOCTYPE html>", html},
        SyntaxCase{"bold_has_no_marker", "<b>bold</b>", plainText},
        SyntaxCase{"open_div_without_end", "<div>open", plainText},
        SyntaxCase{"select_from_single_keyword", "select name from users", sql},
        SyntaxCase{"two_keywords_upper_cased", "Please UPDATE the list WHERE needed", sql},
        SyntaxCase{"one_keyword_only", "ORDER BY name", plainText},
        SyntaxCase{"import_swiftui_alone", "import SwiftUI", swift},
        SyntaxCase{"struct_alone", "struct A {}", plainText},
        SyntaxCase{"struct_and_func", "struct A { func b() {} }", swift},
        SyntaxCase{"body_marker_alone", "var body: some View", swift},
        SyntaxCase{"def_with_colon", "def f(x):\n    return x", python},
        SyntaxCase{"two_python_markers_no_colon", "import os\nprint(x)", plainText},
        SyntaxCase{"foundation_and_print_no_colon", "import Foundation\nprint(x)", plainText},
        SyntaxCase{"two_python_markers_with_colon", "from a import b\nx = {1: 2}", python},
        SyntaxCase{"git_status", "git status", shell},
        SyntaxCase{"cd_and_make", "cd /tmp && make", shell},
        SyntaxCase{"make_and_npm", "make && npm test", shell},
        SyntaxCase{"pipe_into_unlisted_command", "ls -la | grep x", plainText},
        SyntaxCase{"pipe_into_listed_command", "cat x | sudo tee y", shell},
        SyntaxCase{"hebrew_prose", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", plainText},
        SyntaxCase{"emoji", "\U0001F600 git", plainText}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EstimatedTokenCount, IsCharactersOverFourRoundedUp) {
    EXPECT_EQ(CodeSyntaxDetector::estimatedTokenCount(""), 0);
    EXPECT_EQ(CodeSyntaxDetector::estimatedTokenCount("a"), 1);
    EXPECT_EQ(CodeSyntaxDetector::estimatedTokenCount("abcd"), 1);
    EXPECT_EQ(CodeSyntaxDetector::estimatedTokenCount("abcde"), 2);
    // Untrimmed, and counted in user-perceived characters.
    EXPECT_EQ(CodeSyntaxDetector::estimatedTokenCount("    "), 1);
    // Four characters: a family joined by zero-width joiners, an accented e, a CR LF and a Hebrew
    // letter. Counting the 10 code points instead would give 3.
    EXPECT_EQ(CodeSyntaxDetector::estimatedTokenCount("\U0001F468\u200D\U0001F469\u200D\U0001F467"
                                                      "e\u0301\r\n\u05D0"),
              1);
}

TEST(DetectedSyntax, RawValuesAreTheBadgeTexts) {
    const char* expected[] = {"JSON", "SWIFT", "SQL", "HTML", "PYTHON", "SHELL", "TEXT"};
    // Must stop the test on a mismatch, because the loop indexes expected by the size of the other
    // list and could read past its end.
    ASSERT_EQ(allDetectedSyntaxes.size(), 7u);
    for (std::size_t i = 0; i < allDetectedSyntaxes.size(); ++i) {
        EXPECT_EQ(rawValue(allDetectedSyntaxes[i]), expected[i]);
        EXPECT_EQ(detectedSyntaxFromRawValue(expected[i]), allDetectedSyntaxes[i]);
    }
    // The lookup is exact: neither another letter case nor the enumerator's own name is accepted
    // in place of the badge text.
    EXPECT_FALSE(detectedSyntaxFromRawValue("json"));
    EXPECT_FALSE(detectedSyntaxFromRawValue("plainText"));
    EXPECT_FALSE(detectedSyntaxFromRawValue(""));
}

} // namespace
