#pragma once

#include "core/model/ItemCategory.h"
#include "core/support/Uuid.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tandle {

// The side dock's view state, kept for the life of the process so that it survives hiding,
// showing and edge changes. The shown list is not stored: the model reads it from the store on
// every use. `selectedIndex` is not clamped when that list shrinks, so every use checks it.
struct SidePanelState {
    std::string searchQuery;
    ItemCategory selectedCategory = ItemCategory::all;
    std::optional<Uuid> selectedTagID; // counts only while the category is Tags
    int selectedIndex = 0;
    std::optional<Uuid> hoveredID;
    bool isSelecting = false;          // a click or Return stages instead of pasting
    std::vector<Uuid> stackSelection;  // staged ids in staging order, each once
    std::optional<Uuid> rangeAnchorID; // where a keyboard range started
    bool pasteStackLoops = false;      // the stack bar's loop choice, local to the dock
    bool isSearchFocused = false;

    bool isStaged(const Uuid& id) const {
        return std::find(stackSelection.begin(), stackSelection.end(), id) != stackSelection.end();
    }
    bool isSelectedValid(int displayedCount) const {
        return selectedIndex >= 0 && selectedIndex < displayedCount;
    }
};

} // namespace tandle
