#include "core/support/Unicode.h"

#include <gtest/gtest.h>

using namespace tandle;

struct ClusterCase {
    const char* name;
    std::string text;
    std::size_t clusters;
};

class GraphemeCount : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(GraphemeCount, CountsUserPerceivedCharacters) {
    EXPECT_EQ(unicode::graphemeCount(GetParam().text), GetParam().clusters);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GraphemeCount,
    ::testing::Values(ClusterCase{"empty", "", 0}, ClusterCase{"ascii", "abc", 3},
                      ClusterCase{"combining", "e\u0301e\u0301", 2},
                      ClusterCase{"crlf", "a\r\nb", 3},
                      ClusterCase{"family_emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
                      ClusterCase{"flag", "\U0001F1EB\U0001F1F7x", 2},
                      ClusterCase{"hebrew", "\u05E9\u05DC\u05D5\u05DD", 4},
                      ClusterCase{"invalid_bytes",
                                  "a\xFF\xFE"
                                  "b",
                                  4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GraphemePrefix, CutsBetweenClustersNeverInside) {
    const std::string text = "e\u0301\r\n\U0001F44D\U0001F3FDz";
    EXPECT_EQ(unicode::graphemePrefix(text, 1), "e\u0301");
    EXPECT_EQ(unicode::graphemePrefix(text, 2), "e\u0301\r\n");
    EXPECT_EQ(unicode::graphemePrefix(text, 3), "e\u0301\r\n\U0001F44D\U0001F3FD");
    EXPECT_EQ(unicode::graphemePrefix(text, 10), text);
    EXPECT_EQ(unicode::graphemePrefix(text, 0), "");
    EXPECT_EQ(unicode::graphemeCountUpTo(text, 2), 2u);
}

TEST(CaseMapping, IsUnicodeAndLocaleIndependent) {
    EXPECT_EQ(unicode::toUpper("stra\u00DFe"), "STRASSE");
    EXPECT_EQ(unicode::toLower("\u0130"), "i\u0307"); // not the Turkish dotless rule
    EXPECT_EQ(unicode::toUpper("i"), "I");
    EXPECT_EQ(unicode::toLower("\u0391\u0392"), "\u03B1\u03B2");
}

TEST(Trim, RemovesWhiteSpacePropertyAtBothEnds) {
    EXPECT_EQ(unicode::trimWhiteSpace("\u2028 \t hi there\u00A0\u0085\n"), "hi there");
    EXPECT_EQ(unicode::trimWhiteSpace(" \u3000 "), "");
    EXPECT_EQ(unicode::trimWhiteSpace(""), "");
}

TEST(Utf8, SanitizeReplacesInvalidBytesAndCountsCodePoints) {
    EXPECT_EQ(unicode::sanitizeUtf8("a\xC3"
                                    "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_TRUE(unicode::isValidUtf8("\u00E9\U0001F600"));
    EXPECT_EQ(unicode::codePointCount("\u00E9\U0001F600a"), 3u);
}
