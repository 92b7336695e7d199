#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/ItemCategory.h"
#include "core/support/Uuid.h"
#include "tandle/presentation/Staging.h"

#include <optional>
#include <string>
#include <vector>

namespace tandle {

// The spotlight panel's view state, kept for the life of the process so that it survives
// hiding. The persisted settings ("appTheme", "showTimestamps", "deleteScreenshotFileOnDelete",
// "menuBarIconStyle", "pasteAllDelimiter") are read from the user defaults on each use instead.
struct SpotlightHUDState {
    std::string searchQuery;
    std::vector<ClipboardItem> displayedItems; // the listed rows, top to bottom
    ItemCategory selectedCategory = ItemCategory::all;
    std::optional<Uuid> selectedTagID; // counts only while the category is Tags
    int selectedIndex = 0;             // the highlighted row in displayedItems
    std::optional<Uuid> hoveredID;
    bool highlightDimmed = false;
    int highlightTick = 0; // every change restarts the dimming wait
    bool isSearchFocused = false;
    std::optional<Uuid> editingItemID; // none: no inline edit
    std::string editingText;
    bool isInlineEditorFocused = false;
    // The picks in pick order (stackSelection) and the anchor of range picks (rangeAnchorID).
    Staging staging;
    std::optional<std::string> copiedColorFormat;
    std::optional<Uuid> copiedItemID;

    // The row at selectedIndex; none when the index lies outside the list.
    std::optional<ClipboardItem> selectedItem() const {
        if (selectedIndex < 0 || selectedIndex >= static_cast<int>(displayedItems.size()))
            return std::nullopt;
        return displayedItems[static_cast<std::size_t>(selectedIndex)];
    }
    bool isEditing() const { return editingItemID.has_value(); }
};

} // namespace tandle
