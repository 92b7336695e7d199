#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tandle {

// The setting "menuBarIconStyle"; its raw value is the case name. The colour styles share the
// base and leaves layers of their monochrome twins.
enum class MenuBarIconStyle {
    sprout,
    threeLeaves,
    cactus,
    roundCactus,
    plantFlat,
    sproutColor,
    threeLeavesColor,
    cactusColor,
    roundCactusColor,
    plantFlatColor,
};

inline constexpr std::array<MenuBarIconStyle, 10> allMenuBarIconStyles{
    MenuBarIconStyle::sprout,           MenuBarIconStyle::threeLeaves,
    MenuBarIconStyle::cactus,           MenuBarIconStyle::roundCactus,
    MenuBarIconStyle::plantFlat,        MenuBarIconStyle::sproutColor,
    MenuBarIconStyle::threeLeavesColor, MenuBarIconStyle::cactusColor,
    MenuBarIconStyle::roundCactusColor, MenuBarIconStyle::plantFlatColor};

// The styles the settings window lets the user pick; another stored style is shown as sprout.
inline constexpr std::array<MenuBarIconStyle, 2> selectableMenuBarIconStyles{
    MenuBarIconStyle::sprout, MenuBarIconStyle::cactus};
// The styles the icon chooser offers, in this order.
inline constexpr std::array<MenuBarIconStyle, 2> monochromeMenuBarIconStyles{
    MenuBarIconStyle::sprout, MenuBarIconStyle::cactus};

std::string_view rawValue(MenuBarIconStyle style);
std::string_view displayName(MenuBarIconStyle style);
std::string_view shortName(MenuBarIconStyle style);
std::string_view fullAssetName(MenuBarIconStyle style);
std::string_view baseAssetName(MenuBarIconStyle style);
std::string_view leavesAssetName(MenuBarIconStyle style);
// Full-colour images; the monochrome ones are tinted by the panel.
bool isColored(MenuBarIconStyle style);

// Exact match against the ten raw values; none otherwise.
std::optional<MenuBarIconStyle> menuBarIconStyleFromRawValue(std::string_view raw);
// How every reader resolves the stored setting: sprout when absent or naming no style.
MenuBarIconStyle menuBarIconStyle(std::optional<std::string_view> stored);

} // namespace tandle
