/*
 * Checks the text helpers on UTF-8 strings: counting and cutting by grapheme cluster, changing
 * case, trimming and repairing invalid bytes. Expected values are written as escapes, so that
 * combining marks, joiners and invisible spaces can be seen.
 */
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

// CR LF is one cluster but LF CR is two, so a, LF, CR, b gives 4. An accent after CR LF cannot
// join it and counts by itself. Joined emoji count once, as does a pair of flag letters, and each
// invalid byte here counts as one. The control character case passes its length because it
// contains a NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, GraphemeCount,
    ::testing::Values(ClusterCase{"empty", "", 0}, ClusterCase{"ascii", "abc", 3},
                      ClusterCase{"combining", "e\u0301e\u0301", 2},
                      ClusterCase{"crlf", "a\r\nb", 3}, ClusterCase{"crlf_only", "\r\n\r\n", 2},
                      ClusterCase{"lf_cr_apart", "a\n\rb", 4}, ClusterCase{"cr_at_end", "ab\r", 3},
                      ClusterCase{"ascii_controls", std::string("\t\x01\x7f\0x", 5), 5},
                      ClusterCase{"ascii_then_accent", "cafe\u0301", 4},
                      ClusterCase{"crlf_then_accent", "\r\n\u0301", 2},
                      ClusterCase{"cyrillic", "\u0434\u043E\u043C", 3},
                      ClusterCase{"arabic_rtl", "\u0633\u0644\u0627\u0645", 4},
                      ClusterCase{"family_emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
                      ClusterCase{"flag", "\U0001F1EB\U0001F1F7x", 2},
                      ClusterCase{"hebrew", "\u05E9\u05DC\u05D5\u05DD", 4},
                      ClusterCase{"invalid_bytes",
                                  "a\xFF\xFE"
                                  "b",
                                  4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GraphemePrefix, CutsBetweenClustersNeverInside) {
    // Four clusters: an accented e, CR LF, a thumb with its skin tone, and z. A limit of 10
    // therefore returns the whole text.
    const std::string text = "e\u0301\r\n\U0001F44D\U0001F3FDz";
    EXPECT_EQ(unicode::graphemePrefix(text, 1), "e\u0301");
    EXPECT_EQ(unicode::graphemePrefix(text, 2), "e\u0301\r\n");
    EXPECT_EQ(unicode::graphemePrefix(text, 3), "e\u0301\r\n\U0001F44D\U0001F3FD");
    EXPECT_EQ(unicode::graphemePrefix(text, 10), text);
    EXPECT_EQ(unicode::graphemePrefix(text, 0), "");
    EXPECT_EQ(unicode::graphemeCountUpTo(text, 2), 2u);
}

TEST(GraphemePrefix, KeepsCrLfTogetherInAsciiText) {
    // Six bytes but five clusters, so a limit of 3 returns four bytes. Taking one byte per cluster
    // would split the line ending.
    const std::string text = "ab\r\ncd";
    EXPECT_EQ(unicode::graphemePrefix(text, 2), "ab");
    EXPECT_EQ(unicode::graphemePrefix(text, 3), "ab\r\n");
    EXPECT_EQ(unicode::graphemePrefix(text, 4), "ab\r\nc");
    EXPECT_EQ(unicode::graphemeCountUpTo(text, 3), 3u);
    EXPECT_EQ(unicode::graphemeCountUpTo(text, 100), 5u);
    // A CR with nothing after it is still a cluster.
    EXPECT_EQ(unicode::graphemeCountUpTo("ab\r", 100), 3u);
}

TEST(CaseMapping, IsUnicodeAndLocaleIndependent) {
    // One letter becomes two, so a mapped text may differ in length from its source.
    EXPECT_EQ(unicode::toUpper("stra\u00DFe"), "STRASSE");
    EXPECT_EQ(unicode::toLower("\u0130"), "i\u0307"); // not the Turkish dotless rule
    EXPECT_EQ(unicode::toUpper("i"), "I");
    EXPECT_EQ(unicode::toLower("\u0391\u0392"), "\u03B1\u03B2");
}

TEST(Trim, RemovesWhiteSpacePropertyAtBothEnds) {
    // The line separator, no-break space and next-line character go too, while the space inside
    // stays.
    EXPECT_EQ(unicode::trimWhiteSpace("\u2028 \t hi there\u00A0\u0085\n"), "hi there");
    EXPECT_EQ(unicode::trimWhiteSpace(" \u3000 "), "");
    EXPECT_EQ(unicode::trimWhiteSpace(""), "");
}

TEST(Utf8, SanitizeReplacesInvalidBytesAndCountsCodePoints) {
    // The byte C3 opens a two-byte sequence that b cannot continue, so only C3 is replaced. The
    // literal is split because b would otherwise be read as part of the hex escape.
    EXPECT_EQ(unicode::sanitizeUtf8("a\xC3"
                                    "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_TRUE(unicode::isValidUtf8("\u00E9\U0001F600"));
    // Counts code points, not bytes: 2 + 4 + 1 bytes make 3.
    EXPECT_EQ(unicode::codePointCount("\u00E9\U0001F600a"), 3u);
}
