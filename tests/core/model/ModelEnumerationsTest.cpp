/*
 * Pins down the strings, titles and order of the model's enumerations: item kinds, categories,
 * cleanup intervals and menu bar icon styles. A shared template checks that raw values are unique
 * and read back to their own case, and further tests compare each enumeration's order and derived
 * values with literals. Unknown raw text gives an empty result, except in the icon style lookup
 * that falls back to a default. Changing a raw value would leave text stored under the old one
 * unrecognised.
 */
#include "core/model/AutoCleanupInterval.h"
#include "core/model/ItemCategory.h"
#include "core/model/ItemKind.h"
#include "core/model/MenuBarIconStyle.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tandle;

// Every case reads back from its own raw value, and the raw values are distinct.
template <typename E, std::size_t N, typename FromRaw>
void expectRawValuesRoundTrip(const std::array<E, N>& all, FromRaw fromRaw) {
    // Works for any enumeration that has an array of its cases, a rawValue overload and a reader
    // passed in as fromRaw.
    std::set<std::string_view> seen;
    for (E value : all) {
        // The reader returns an optional. An empty one is unequal to every case, so an unreadable
        // raw value shows up as a failed comparison.
        EXPECT_EQ(fromRaw(rawValue(value)), value) << rawValue(value);
        // insert reports false in second if the text was already there, which reveals two cases
        // sharing one raw value.
        EXPECT_TRUE(seen.insert(rawValue(value)).second) << rawValue(value);
    }
}

TEST(ItemKind, RawValuesAreCaseNamesInOrder) {
    expectRawValuesRoundTrip(allItemKinds, itemKindFromRawValue);
    EXPECT_EQ(rawValue(allItemKinds[2]), "file");
    // Matching is case-sensitive: "image" is a kind, "Image" is not.
    EXPECT_FALSE(itemKindFromRawValue("Image"));
}

TEST(ItemCategory, RawValuesAreTitlesInStripOrder) {
    expectRawValuesRoundTrip(allItemCategories, itemCategoryFromRawValue);
    std::string titles;
    // Joining the titles into one string checks order, spelling and number of categories in a
    // single comparison.
    for (auto category : allItemCategories)
        titles += std::string(rawValue(category)) + ",";
    EXPECT_EQ(titles, "All,Favorites,Images,Files,Tags,");
    // These differ from real titles only in case or a trailing space, apart from the empty one;
    // the reader neither folds case nor trims.
    for (const char* raw : {"all", "favorites", "", "Tags "})
        EXPECT_FALSE(itemCategoryFromRawValue(raw)) << raw;
}

TEST(AutoCleanupInterval, RawValuesTitlesAndIntervals) {
    expectRawValuesRoundTrip(allAutoCleanupIntervals, autoCleanupIntervalFromRawValue);
    struct Row {
        AutoCleanupInterval interval;
        const char* raw;
        const char* title;
        std::optional<double> seconds;
    };
    // Rows follow the order of allAutoCleanupIntervals, since the loop pairs them by index. A day
    // is 24 * 3600 = 86400 seconds and a week is 7 * 86400 = 604800. never has no interval at all,
    // which is different from an interval of zero.
    const Row rows[] = {{AutoCleanupInterval::never, "never", "Never", std::nullopt},
                        {AutoCleanupInterval::oneHour, "1_hour", "After 1 hour", 3600},
                        {AutoCleanupInterval::oneDay, "1_day", "After 1 day", 86400},
                        {AutoCleanupInterval::oneWeek, "1_week", "After 1 week", 604800}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(allAutoCleanupIntervals[i], rows[i].interval);
        EXPECT_EQ(rawValue(rows[i].interval), rows[i].raw);
        EXPECT_EQ(displayName(rows[i].interval), rows[i].title);
        EXPECT_EQ(timeInterval(rows[i].interval), rows[i].seconds);
    }
}

TEST(AutoCleanupInterval, UnknownStoredValueNamesNoCase) {
    // "Never" is the title of a case whose raw value is "never", so a title cannot stand in for
    // the stored text.
    for (const char* raw : {"2_hours", "Never", "", "1_DAY"})
        EXPECT_FALSE(autoCleanupIntervalFromRawValue(raw)) << raw;
    EXPECT_EQ(timeInterval(*autoCleanupIntervalFromRawValue("1_day")), 86400);
}

TEST(MenuBarIconStyle, TableOfNamesInCaseOrder) {
    expectRawValuesRoundTrip(allMenuBarIconStyles, menuBarIconStyleFromRawValue);
    struct Row {
        const char* raw;
        const char* display;
        const char* shortName;
        const char* full;
        const char* base;
        const char* leaves;
        bool colored;
    };
    // The five coloured styles follow the five plain ones in the same order. Each shares its base
    // image, leaves image and short name with its plain partner five rows earlier; only the raw
    // value, display name, full image and colour flag differ. sproutColor, for example, reuses
    // menubar-plant-base but has menubar-plant-color as its full image.
    const Row rows[] = {
        {"sprout", "Sprout", "Sprout", "menubar-plant", "menubar-plant-base",
         "menubar-plant-leaves", false},
        {"threeLeaves", "Plant (3 Leaves)", "3-Leaf", "menubar-plant-3leaves",
         "menubar-plant-3leaves-base", "menubar-plant-3leaves-leaves", false},
        {"cactus", "Cactus", "Cactus", "menubar-cactus", "menubar-cactus-base",
         "menubar-cactus-leaves", false},
        {"roundCactus", "Round Cactus", "Round", "menubar-cactus-round",
         "menubar-cactus-round-base", "menubar-cactus-round-leaves", false},
        {"plantFlat", "Plant Flat", "Flat", "menubar-plant-flat", "menubar-plant-flat-base",
         "menubar-plant-flat-leaves", false},
        {"sproutColor", "Sprout (Color)", "Sprout", "menubar-plant-color", "menubar-plant-base",
         "menubar-plant-leaves", true},
        {"threeLeavesColor", "Plant (3-Leaf Color)", "3-Leaf", "menubar-plant-3leaves-color",
         "menubar-plant-3leaves-base", "menubar-plant-3leaves-leaves", true},
        {"cactusColor", "Cactus (Color)", "Cactus", "menubar-cactus-color", "menubar-cactus-base",
         "menubar-cactus-leaves", true},
        {"roundCactusColor", "Round Cactus (Color)", "Round", "menubar-cactus-round-color",
         "menubar-cactus-round-base", "menubar-cactus-round-leaves", true},
        {"plantFlatColor", "Plant Flat (Color)", "Flat", "menubar-plant-flat-color",
         "menubar-plant-flat-base", "menubar-plant-flat-leaves", true},
    };
    // This must stop the test on a mismatch, because the loop uses one index for both arrays. It
    // also makes a newly added style fail until it gets a row.
    ASSERT_EQ(std::size(rows), allMenuBarIconStyles.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto style = allMenuBarIconStyles[i];
        // Adds the raw value to each failure message, since values such as the short name "Sprout"
        // occur in more than one row.
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(rawValue(style), rows[i].raw);
        EXPECT_EQ(displayName(style), rows[i].display);
        EXPECT_EQ(shortName(style), rows[i].shortName);
        EXPECT_EQ(fullAssetName(style), rows[i].full);
        EXPECT_EQ(baseAssetName(style), rows[i].base);
        EXPECT_EQ(leavesAssetName(style), rows[i].leaves);
        EXPECT_EQ(isColored(style), rows[i].colored);
    }
}

// Unlike menuBarIconStyleFromRawValue, this lookup always yields a style: nothing stored and
// unknown text both lead to sprout. "Sprout" is a display name and not a raw value, so it too
// arrives there by the fallback.
TEST(MenuBarIconStyle, StoredValueFallsBackToSprout) {
    EXPECT_EQ(menuBarIconStyle(std::nullopt), MenuBarIconStyle::sprout);
    EXPECT_EQ(menuBarIconStyle("Sprout"), MenuBarIconStyle::sprout);
    EXPECT_EQ(menuBarIconStyle(""), MenuBarIconStyle::sprout);
    EXPECT_EQ(menuBarIconStyle("cactus"), MenuBarIconStyle::cactus);
    // A style that the chooser does not offer is still honoured when it is stored.
    const auto colour = menuBarIconStyle("roundCactusColor");
    EXPECT_EQ(colour, MenuBarIconStyle::roundCactusColor);
    EXPECT_EQ(fullAssetName(colour), "menubar-cactus-round-color");
    EXPECT_TRUE(isColored(colour));
}

TEST(MenuBarIconStyle, ChooserOffersSproutThenCactus) {
    // The array type fixes the count at two as well as the order. The other eight styles exist but
    // are not offered.
    const std::array<MenuBarIconStyle, 2> expected{MenuBarIconStyle::sprout,
                                                   MenuBarIconStyle::cactus};
    EXPECT_EQ(selectableMenuBarIconStyles, expected);
    EXPECT_EQ(monochromeMenuBarIconStyles, expected);
}
