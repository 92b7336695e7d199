#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/ItemCategory.h"
#include "core/support/Uuid.h"
#include "tandle/presentation/Staging.h"

#include <optional>
#include <set>
#include <string>

namespace tandle {

// The popover's own state, kept between showings; the persisted settings are read from the
// user defaults on each use instead.
struct PopoverState {
    std::string query;
    bool isSearchFocused = false;
    std::optional<Uuid> selectedID; // the keyboard-highlighted row
    bool highlightDimmed = false;
    int highlightTick = 0; // every change restarts the dimming wait
    bool showingStackHelp = false;
    std::optional<std::string> noteDraft; // none: the note composer is closed
    bool isNoteFocused = false;
    std::optional<Uuid> hoveredID;
    std::optional<Uuid> hoveredMoreButtonID;
    std::optional<ClipboardItem> detailItem;
    std::optional<ClipboardItem> transformItem;
    std::set<Uuid> expandedIDs;
    std::optional<Uuid> draggingID; // left out of the shown rows while it is dragged out
    Staging staging;                // the picks and their range anchor
    bool isSelecting = false;       // picking mode
    // A copy of the paste stack, refreshed only when the panel becomes key or the stack changes.
    bool stackActive = false;
    bool stackLooping = false;
    int stackPosition = 0;
    int stackTotal = 0;
    ItemCategory selectedCategory = ItemCategory::all;
    std::optional<Uuid> selectedTagID;
    std::optional<std::string> selectedAppBundleID;
    bool isTagDropTargeted = false;

    bool operator==(const PopoverState&) const = default;
};

// Whether two states differ in the keyboard highlight alone (where it is, whether it is dimmed):
// of the rows, only the one it left and the one it reached look different.
inline bool differOnlyInHighlight(PopoverState a, const PopoverState& b) {
    a.selectedID = b.selectedID;
    a.highlightDimmed = b.highlightDimmed;
    a.highlightTick = b.highlightTick;
    return a == b;
}

} // namespace tandle
