#pragma once

#include "core/model/ItemCategory.h"
#include "tandle/presentation/Staging.h"

#include <string>

namespace tandle {

// The compact list's view state. The panel keeps it for the life of the process; every showing
// starts it afresh (InlineCaretModel::resetForShow).
struct InlineCaretState {
    int selectedIndex = 0; // the highlighted row of the derived list; never below 0
    std::string searchQuery;
    // The whole query is selected: the next typed text replaces it.
    bool isSearchSelected = false;
    ItemCategory selectedCategory = ItemCategory::all;
    // The staged ids in staging order (stackSelection) and the range anchor (rangeAnchorID).
    Staging staging;

    // Staging mode: the footer, Return and the key map switch from two staged rows on.
    bool isStagingMode() const { return staging.count() >= 2; }
};

} // namespace tandle
