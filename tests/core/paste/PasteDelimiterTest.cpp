/*
 * Pins the separators that go between pasted items: their stored form, their menu texts and their
 * use in join. Each raw value is read back through a strict parser, which may return nothing, and
 * through a lenient one, which falls back to newline. The joining cases then build small items and
 * compare the whole pasted text.
 */
#include "core/paste/PasteDelimiter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace tandle;

namespace {

struct DelimiterCase {
    PasteDelimiter delimiter;
    // Both the value that is stored and the exact text put between items, so the space in ", " and
    // "; " counts.
    std::string raw;
    std::string title;
    std::string displayName;
    std::string symbol;
};

TEST(PasteDelimiter, CasesCarryTheirSeparatorAndTextsInMenuOrder) {
    const std::vector<DelimiterCase> cases{
        {PasteDelimiter::newline, "\n", "Newline", "Newline", "\\n"},
        {PasteDelimiter::comma, ", ", "Comma", "Comma (, )", ","},
        {PasteDelimiter::space, " ", "Space", "Space ( )", "\u2423"},
        {PasteDelimiter::tab, "\t", "Tab", "Tab (\\t)", "\\t"},
        {PasteDelimiter::semicolon, "; ", "Semicolon", "Semicolon (; )", ";"},
    };
    // Stops the test here when the counts differ, since the loop indexes allPasteDelimiters by the
    // size of cases.
    ASSERT_EQ(allPasteDelimiters.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.title);
        EXPECT_EQ(allPasteDelimiters[i], c.delimiter);
        EXPECT_EQ(rawValue(c.delimiter), c.raw);
        EXPECT_EQ(title(c.delimiter), c.title);
        // The short name has no column of its own because it equals the title for all five
        // separators.
        EXPECT_EQ(shortName(c.delimiter), c.title);
        EXPECT_EQ(displayName(c.delimiter), c.displayName);
        EXPECT_EQ(symbol(c.delimiter), c.symbol);
        EXPECT_EQ(pasteDelimiterFromRawValue(c.raw), c.delimiter);
        EXPECT_EQ(pasteDelimiterFromStoredValue(c.raw), c.delimiter);
    }
}

// Only an exact raw value is recognised: "," fails because the comma is stored as ", ", and "\\t"
// is a backslash and a letter, not a tab. Names of the cases do not count either.
TEST(PasteDelimiter, StoredValueThatNamesNoSeparatorCountsAsNewline) {
    for (const char* stored :
         {"", "newline", "comma", ",", " ,", ";", "\r\n", "\n\n", "\\t", "،"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(pasteDelimiterFromRawValue(stored), std::nullopt);
        EXPECT_EQ(pasteDelimiterFromStoredValue(stored), PasteDelimiter::newline);
    }
}

ClipboardItem text(std::string value) {
    ClipboardItem item;
    item.kind = ItemKind::text;
    item.text = std::move(value);
    return item;
}

// The stored file name is set even when there is no original path, so the cases with nullopt show
// that join does not fall back to it.
ClipboardItem image(std::optional<std::string> originalPath) {
    ClipboardItem item;
    item.kind = ItemKind::image;
    item.imageFilename = "stored.png";
    item.originalPath = std::move(originalPath);
    return item;
}

// Either part may be missing: join takes the path first, then the name, and skips the file when it
// has neither.
ClipboardItem file(std::optional<std::string> path, std::optional<std::string> name) {
    ClipboardItem item;
    item.kind = ItemKind::file;
    item.filePath = std::move(path);
    item.fileName = std::move(name);
    return item;
}

struct JoinCase {
    const char* name;
    std::vector<ClipboardItem> items;
    PasteDelimiter delimiter;
    std::string expected;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.name;
}

class PasteDelimiterJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(PasteDelimiterJoin, JoinsEachItemsValueWithTheSeparator) {
    EXPECT_EQ(join(GetParam().items, GetParam().delimiter), GetParam().expected);
}

// An item without a value takes no separator, while an empty text does. So "x", a pathless image
// and "f" give "x, f", but "a", "" and "b" joined by a space give "a", two spaces and "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, PasteDelimiterJoin,
    ::testing::Values(JoinCase{"ValuelessImageSkippedFileFallsBackToName",
                               {text("x"), image(std::nullopt), file(std::nullopt, "f")},
                               PasteDelimiter::comma,
                               "x, f"},
                      JoinCase{"NoItems", {}, PasteDelimiter::newline, ""},
                      JoinCase{"NoItemHasAValue",
                               {image(std::nullopt), file(std::nullopt, std::nullopt)},
                               PasteDelimiter::semicolon,
                               ""},
                      JoinCase{
                          "SingleItemHasNoSeparator", {text("only")}, PasteDelimiter::tab, "only"},
                      JoinCase{"ImageByOriginalPathFileByPathBeforeName",
                               {image("/home/u/shot.png"), file("/home/u/a.txt", "a.txt")},
                               PasteDelimiter::newline,
                               "/home/u/shot.png\n/home/u/a.txt"},
                      JoinCase{"EmptyTextStillTakesItsPlace",
                               {text("a"), text(""), text("b")},
                               PasteDelimiter::space,
                               "a  b"},
                      JoinCase{"NonLatinRightToLeftAndEmoji",
                               {text("привет"), text("שלום"), text("👩‍👩‍👧")},
                               PasteDelimiter::tab,
                               "привет\tשלום\t👩‍👩‍👧"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
