/*
 * Looks up the texts and image names of the menu bar icon styles in one constant table indexed by
 * the enumeration value. The accessors pick a column of the row found, and the views they return
 * point at literals that last as long as the program. Stored text goes the other way through the
 * raw values, with the sprout as the fallback.
 */
#include "core/model/MenuBarIconStyle.h"

#include "core/model/RawValue.h"

namespace tandle {

namespace {

// The raw value identifies a style and must be unique; the short name is not, as a plain style and
// its colour variant share it.
struct StyleInfo {
    std::string_view rawValue;
    std::string_view displayName;
    std::string_view shortName;
    std::string_view fullAssetName;
    std::string_view baseAssetName;
    std::string_view leavesAssetName;
};

// The last five rows are the colour variants of the first five, in the same order. They reuse the
// plain style's short name, base and leaves images, and differ in raw value, display name and full
// image. A row moved without its enumeration case would give styles the wrong names.
constexpr std::array<StyleInfo, 10> styles{{
    {"sprout", "Sprout", "Sprout", "menubar-plant", "menubar-plant-base", "menubar-plant-leaves"},
    {"threeLeaves", "Plant (3 Leaves)", "3-Leaf", "menubar-plant-3leaves",
     "menubar-plant-3leaves-base", "menubar-plant-3leaves-leaves"},
    {"cactus", "Cactus", "Cactus", "menubar-cactus", "menubar-cactus-base",
     "menubar-cactus-leaves"},
    {"roundCactus", "Round Cactus", "Round", "menubar-cactus-round", "menubar-cactus-round-base",
     "menubar-cactus-round-leaves"},
    {"plantFlat", "Plant Flat", "Flat", "menubar-plant-flat", "menubar-plant-flat-base",
     "menubar-plant-flat-leaves"},
    {"sproutColor", "Sprout (Color)", "Sprout", "menubar-plant-color", "menubar-plant-base",
     "menubar-plant-leaves"},
    {"threeLeavesColor", "Plant (3-Leaf Color)", "3-Leaf", "menubar-plant-3leaves-color",
     "menubar-plant-3leaves-base", "menubar-plant-3leaves-leaves"},
    {"cactusColor", "Cactus (Color)", "Cactus", "menubar-cactus-color", "menubar-cactus-base",
     "menubar-cactus-leaves"},
    {"roundCactusColor", "Round Cactus (Color)", "Round", "menubar-cactus-round-color",
     "menubar-cactus-round-base", "menubar-cactus-round-leaves"},
    {"plantFlatColor", "Plant Flat (Color)", "Flat", "menubar-plant-flat-color",
     "menubar-plant-flat-base", "menubar-plant-flat-leaves"},
}};

// The table is in case order.
const StyleInfo& info(MenuBarIconStyle style) {
    // A negative value becomes a huge unsigned number, so the single upper bound below catches it
    // too and gives row 0, the sprout.
    const auto index = static_cast<std::size_t>(style);
    return styles[index < styles.size() ? index : 0];
}

} // namespace

std::string_view rawValue(MenuBarIconStyle style) {
    return info(style).rawValue;
}
std::string_view displayName(MenuBarIconStyle style) {
    return info(style).displayName;
}
std::string_view shortName(MenuBarIconStyle style) {
    return info(style).shortName;
}
std::string_view fullAssetName(MenuBarIconStyle style) {
    return info(style).fullAssetName;
}
std::string_view baseAssetName(MenuBarIconStyle style) {
    return info(style).baseAssetName;
}
std::string_view leavesAssetName(MenuBarIconStyle style) {
    return info(style).leavesAssetName;
}

bool isColored(MenuBarIconStyle style) {
    // Relies on order: the colour cases must stay together at the end, starting with sproutColor.
    // A plain style added after it would count as coloured.
    return static_cast<int>(style) >= static_cast<int>(MenuBarIconStyle::sproutColor);
}

std::optional<MenuBarIconStyle> menuBarIconStyleFromRawValue(std::string_view raw) {
    return caseFromRawValue(allMenuBarIconStyles, raw);
}

MenuBarIconStyle menuBarIconStyle(std::optional<std::string_view> stored) {
    // No stored setting and a stored text that names no style both end at the sprout, the same
    // style that row 0 holds.
    return stored ? menuBarIconStyleFromRawValue(*stored).value_or(MenuBarIconStyle::sprout)
                  : MenuBarIconStyle::sprout;
}

} // namespace tandle
