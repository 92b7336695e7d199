#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tandle {

// The category filter of the history; its raw value is the title shown in every category strip.
enum class ItemCategory { all, favorites, images, files, tags };

inline constexpr std::array<ItemCategory, 5> allItemCategories{
    ItemCategory::all, ItemCategory::favorites, ItemCategory::images, ItemCategory::files,
    ItemCategory::tags};

std::string_view rawValue(ItemCategory category);
// None when the title names no category.
std::optional<ItemCategory> itemCategoryFromRawValue(std::string_view raw);

} // namespace tandle
