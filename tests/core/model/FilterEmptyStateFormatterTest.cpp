/*
 * Checks the sentence shown when a filter leaves no items. Each row gives a category with optional
 * folder, tag and app names, and the formatter must return the exact sentence. A usable tag or
 * folder name replaces the category's noun, and an app name is appended after either.
 */
#include "core/model/FilterEmptyStateFormatter.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tandle;

namespace {

struct MessageCase {
    const char* name;
    ItemCategory category;
    std::optional<std::string> folderName;
    std::optional<std::string> tagName;
    std::optional<std::string> appName;
    const char* sentence;

    friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

} // namespace

class EmptyStateMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(EmptyStateMessage, WordsTheSentence) {
    const auto& c = GetParam();
    EXPECT_EQ(FilterEmptyStateFormatter::message(c.category, c.folderName, c.tagName, c.appName),
              c.sentence);
}

// Shorthand for the table; it converts to an empty optional in whichever name column it stands.
const auto none = std::nullopt;

// Favorites with the tag "Work" and the app "Mail" gives "No items tagged ‘Work’ from Mail yet":
// the tag turns the noun into plain "items", as a folder does for images. Names are trimmed first,
// so " Work " reads the same as "Work". One made only of blanks is left out, and the ideographic
// space U+3000 counts as blank too.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyStateMessage,
    testing::Values(
        MessageCase{"AllNoNames", ItemCategory::all, none, none, none, "No items yet"},
        MessageCase{"Favorites", ItemCategory::favorites, none, none, none,
                    "No favorite items yet"},
        MessageCase{"ImagesFromApp", ItemCategory::images, none, none, "Safari",
                    "No images from Safari yet"},
        MessageCase{"TagBeatsCategoryNoun", ItemCategory::favorites, none, "Work", "Mail",
                    "No items tagged \u2018Work\u2019 from Mail yet"},
        MessageCase{"BlankTagIsNoLabel", ItemCategory::files, none, "   ", none, "No files yet"},
        MessageCase{"Tags", ItemCategory::tags, none, none, none, "No tagged items yet"},
        MessageCase{"TagTrimmed", ItemCategory::all, none, " Work ", none,
                    "No items tagged \u2018Work\u2019 yet"},
        MessageCase{"EmptyTagHidesFolder", ItemCategory::all, "Inbox", "", none, "No items yet"},
        MessageCase{"FolderWithoutTag", ItemCategory::images, "Inbox", none, none,
                    "No items in \u2018Inbox\u2019 yet"},
        MessageCase{"AppTrimmedOfLineBreaks", ItemCategory::files, none, none, "\n\tFinder\r\n",
                    "No files from Finder yet"},
        MessageCase{"BlankAppLeftOut", ItemCategory::images, none, none, "\u3000", "No images yet"},
        MessageCase{"RightToLeftAndEmoji", ItemCategory::all, none, "עבודה 🌱", "متصفح",
                    "No items tagged \u2018עבודה 🌱\u2019 from متصفح yet"}),
    [](const auto& info) { return std::string(info.param.name); });
