/*
 * Runs a table of clipboard texts through PasteboardPillText::format and compares each result with
 * the exact short form. The table fixes the rules: white space at the start goes, a run of it
 * inside becomes one space, and at most twenty characters stay, with an ellipsis after a cut. A
 * character is what a reader sees as one, however many code points it takes.
 */
#include "core/model/PasteboardPillText.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tandle;

namespace {

struct PillCase {
    const char* name;
    std::string text;
    std::string pill;

    // GoogleTest finds this by argument lookup, so a failure shows the case's name instead of the
    // struct's raw bytes.
    friend void PrintTo(const PillCase& c, std::ostream* os) { *os << c.name; }
};

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Five code points in 18 bytes: three people and two joiners. Twenty of them make 100 code points,
// so a limit counted in bytes or code points would cut the uncut case.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467"; // one character
const std::string eAcute = "e\u0301";                                    // one character

} // namespace

class PasteboardPillFormat : public testing::TestWithParam<PillCase> {};

TEST_P(PasteboardPillFormat, ShortensTheText) {
    EXPECT_EQ(PasteboardPillText::format(GetParam().text), GetParam().pill);
}

// The cut comes before the trim: in "abc " ten times, character 20 is the space after the fifth
// "abc", so it goes and 19 characters stand before the ellipsis. In the 300-character case "tail"
// starts at character 305, is not read, and leaves no ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteboardPillFormat,
    testing::Values(
        PillCase{"Empty", "", ""}, PillCase{"LeadingLineBreaksAndSpaces", "\n\n   Hello", "Hello"},
        PillCase{"OnlyWhiteSpace", " \t\r\n\u2028\u00A0\u3000", ""},
        PillCase{"TwentyCharactersShownWhole", "abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
        PillCase{"TwentyOneCutWithoutTrailingSpace", "abcdefghijklmnopqrs tuv",
                 "abcdefghijklmnopqrs\u2026"},
        PillCase{"CutAtJoiningSpaceTrimsIt", repeat("abc ", 10), "abc abc abc abc abc\u2026"},
        PillCase{"TabAndLineBreaksCollapse", "one\t\n\n\ntwo", "one two"},
        PillCase{"CrLfCollapsesToOneSpace", "line1\r\nline2\r\n", "line1 line2"},
        PillCase{"OtherBreaksAndSpaceSeparators", "a\u2029b\u0085c\u000Bd\u00A0\u2003e",
                 "a b c d e"},
        PillCase{"ZeroWidthSpaceIsNoSeparator", "a\u200Bb", "a\u200Bb"},
        PillCase{"EmojiCountAsOneCharacterEach", repeat(family, 20), repeat(family, 20)},
        PillCase{"EmojiCut", repeat(family, 21), repeat(family, 20) + "\u2026"},
        PillCase{"CombiningMarksStayWithTheirLetter", repeat(eAcute, 20), repeat(eAcute, 20)},
        PillCase{"CombiningMarksCut", repeat(eAcute, 25), repeat(eAcute, 20) + "\u2026"},
        PillCase{"LeadingSpaceWithCombiningMarkSkippedWhole", " \u0301abc", "abc"},
        PillCase{"RightToLeftShort", "  שלום\nעולם  ", "שלום עולם"},
        PillCase{"RightToLeftCut", "مرحبا بالعالم، هذا نص طويل", "مرحبا بالعالم، هذا ن\u2026"},
        PillCase{"IdeographicCut", "日本語のテキストをコピーしました。とても長い文章です",
                 "日本語のテキストをコピーしました。とても\u2026"},
        PillCase{"OnlyFirst300CharactersAreRead", "word" + std::string(300, ' ') + "tail", "word"},
        PillCase{"InvalidBytesReadAsReplacement", "\xff ok", "\uFFFD ok"}),
    [](const auto& info) { return std::string(info.param.name); });
