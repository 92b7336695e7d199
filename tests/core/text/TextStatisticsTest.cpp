/*
 * Checks the counting of lines, words and user-perceived characters, the cutting of a preview, and
 * a counter that takes a text in parts. Words are counted only within the preview bound, and for a
 * longer text the total is estimated from that prefix. The counter collects parts through add and
 * gives its result through finish, which must equal what compute returns for the joined text.
 */
#include "core/text/TextStatistics.h"

#include <gtest/gtest.h>

#include <string>

using namespace tandle;

namespace {

struct StatsCase {
    const char* name;
    std::string text;
    // The number of leading characters in which words are counted; it is also repeated in the
    // result.
    std::int64_t maxPreview;
    // Rows fill this in the order lines, words, characters, isTruncated, maxPreviewCharacters.
    TextStatistics expected;
};

class ComputeStatistics : public ::testing::TestWithParam<StatsCase> {};

TEST_P(ComputeStatistics, CountsLinesWordsAndCharacters) {
    const auto& c = GetParam();
    const auto stats = TextStatistics::compute(c.text, c.maxPreview);
    EXPECT_EQ(stats.lines, c.expected.lines);
    EXPECT_EQ(stats.words, c.expected.words);
    EXPECT_EQ(stats.characters, c.expected.characters);
    EXPECT_EQ(stats.isTruncated, c.expected.isTruncated);
    EXPECT_EQ(stats.maxPreviewCharacters, c.expected.maxPreviewCharacters);
}

// An empty text has 0 lines; otherwise the count is the line feeds plus one, so "hello\n" has 2. A
// CR LF is one break and one character, and a lone carriage return breaks nothing. When a
// truncated prefix holds no word, as in ".....,,,,,abc" with bound 10, the estimate is 1 instead
// of 0. With a bound of 0 it stays 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ComputeStatistics,
    ::testing::Values(
        StatsCase{"empty", "", 100000, {0, 0, 0, false, 100000}},
        StatsCase{"two_lines", "a\nb", 100000, {2, 2, 3, false, 100000}},
        StatsCase{"trailing_line_feed", "hello\n", 100000, {2, 1, 6, false, 100000}},
        StatsCase{"crlf_one_character_one_line_break", "a\r\nb", 100000, {2, 2, 3, false, 100000}},
        StatsCase{"lone_carriage_return", "a\rb", 100000, {1, 2, 3, false, 100000}},
        StatsCase{"punctuation_is_no_word", "hi, there! -- 42", 100000, {1, 3, 16, false, 100000}},
        StatsCase{"hebrew_words",
                  "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
                  100000,
                  {1, 2, 9, false, 100000}},
        StatsCase{"emoji_clusters", "\U0001F44D\U0001F3FD ok", 100000, {1, 1, 4, false, 100000}},
        // 30 characters, the first 20 holding 4 words: 30 / 20 * 4.
        StatsCase{"extrapolated", "aaaa bbbb cccc dddd eeee ffffg", 20, {1, 6, 30, true, 20}},
        StatsCase{"exactly_at_the_bound", "one two three", 13, {1, 3, 13, false, 13}},
        StatsCase{"truncated_prefix_without_words", ".....,,,,,abc", 10, {1, 1, 13, true, 10}},
        StatsCase{"same_text_untruncated", ".....,,,,,", 10, {1, 0, 10, false, 10}},
        StatsCase{"zero_bound_counts_no_words", "abc", 0, {1, 0, 3, true, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextStatistics, MemberwiseValuesCompareEqual) {
    EXPECT_EQ(TextStatistics::compute("a\nb", 5), (TextStatistics{2, 2, 3, false, 5}));
    // The bound takes part in equality, so the same counts under bounds 5 and 6 differ.
    EXPECT_NE(TextStatistics::compute("a\nb", 5), (TextStatistics{2, 2, 3, false, 6}));
}

TEST(PreviewSnippet, CutsAfterLimitCharactersOnly) {
    EXPECT_EQ(TextStatistics::previewSnippet("one two three", 13),
              std::make_pair(std::string("one two three"), false));
    EXPECT_EQ(TextStatistics::previewSnippet("one two three", 3),
              std::make_pair(std::string("one"), true));
    // An accented e, a CR LF and a flag are three characters, so the cut falls before the x and
    // splits none of them.
    EXPECT_EQ(TextStatistics::previewSnippet("e\u0301\r\n\U0001F1EB\U0001F1F7x", 3),
              std::make_pair(std::string("e\u0301\r\n\U0001F1EB\U0001F1F7"), true));
    // The flag tells whether something was left out, so an empty text is not truncated even at
    // limit 0.
    EXPECT_EQ(TextStatistics::previewSnippet("", 0), std::make_pair(std::string(), false));
    EXPECT_EQ(TextStatistics::previewSnippet("a", 0), std::make_pair(std::string(), true));
}

} // namespace

// A text counted in parts, cut anywhere (inside a character, a code point, a CR LF, a pair of
// regional indicators), gives what compute gives for all of it.
TEST(TextStatisticsCounter, PartsCutAnywhereCountAsTheWholeText) {
    // Chosen so that some cut falls inside a CR LF, a combining sequence, a flag, a joined family
    // or bytes that are not valid UTF-8.
    const std::string texts[] = {
        "",
        "a\r\nb\r\nc",
        "caf\u00E9 e\u0301te\u0301 \u05E9\u05DC\u05D5\u05DD\n\u0644\u0627 ok",
        "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7\U0001F1EE\U0001F1F9 flags",
        "\U0001F468\U0001F3FB\u200D\U0001F469\U0001F3FB\u200D\U0001F467 family, then words",
        "bad \xFF\xFE bytes \xE2\x82 cut",
        "one two three four five six seven eight nine ten",
    };
    for (const std::string& text : texts) {
        // The bound of 5 makes the longer texts go through the word estimate; the large one
        // exceeds every text here, so their words are counted in full.
        for (const std::int64_t bound : {std::int64_t(5), std::int64_t(100'000)}) {
            const TextStatistics whole = TextStatistics::compute(text, bound);
            // Cuts are byte offsets and include both ends, so either part may be empty.
            for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                // A counter gathers state over its add calls, so each cut needs a fresh one.
                TextStatisticsCounter counter(bound);
                counter.add(std::string_view(text).substr(0, cut));
                counter.add(std::string_view(text).substr(cut));
                EXPECT_EQ(counter.finish(), whole) << text << " cut at " << cut;
            }
            // The view passed to add points at the loop variable, whose value changes with each
            // pass. The counter must therefore copy any bytes it needs later, such as the start of
            // an unfinished code point.
            TextStatisticsCounter bytes(bound);
            for (const char c : text)
                bytes.add(std::string_view(&c, 1));
            EXPECT_EQ(bytes.finish(), whole) << text << " byte by byte";
        }
    }
}
