/*
 * Turns categories into their titles and back; the title is both shown and used as the lookup key,
 * so rewording one changes both.
 */
#include "core/model/ItemCategory.h"

#include "core/model/RawValue.h"

namespace tandle {

std::string_view rawValue(ItemCategory category) {
    switch (category) {
    case ItemCategory::all:
        return "All";
    case ItemCategory::favorites:
        return "Favorites";
    case ItemCategory::images:
        return "Images";
    case ItemCategory::files:
        return "Files";
    case ItemCategory::tags:
        return "Tags";
    }
    // A value outside the enumeration reads as the unfiltered category.
    return "All";
}

std::optional<ItemCategory> itemCategoryFromRawValue(std::string_view raw) {
    return caseFromRawValue(allItemCategories, raw);
}

} // namespace tandle
