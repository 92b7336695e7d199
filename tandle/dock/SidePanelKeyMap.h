#pragma once

#include "tandle/presentation/KeyChord.h"

namespace tandle {

struct SidePanelState;

// What a key press in the side dock asks for.
enum class SidePanelKeyAction {
    none,
    moveSelection,  // step, extend
    cycleCategory,  // forward
    chooseSelected, // paste the selected row
    toggleStagedSelected,
    clearQuery,     // the Escape cascade, first step
    leaveSelection, // second step
    dismiss,        // last step
    previewSelected,
    chooseListed, // listIndex
    openSettings,
    selectAllDisplayed,
    copySelected,
};

struct SidePanelKeyResult {
    SidePanelKeyAction action = SidePanelKeyAction::none;
    // Not handled: the key goes on to the search field's own editing.
    bool handled = false;
    int step = 0;
    bool extend = false;
    bool forward = false;
    int listIndex = -1;

    friend bool operator==(const SidePanelKeyResult&, const SidePanelKeyResult&) = default;
};

// Where the key press arrived: the search field asks its own handlers first and then the
// root's; anywhere else in the dock only the root's run.
enum class SidePanelKeyTarget { searchField, root };

// The dock's whole key map, decided from the state, the number of shown rows and the edge.
// ↑ ↓ ← → and the Ctrl keys run on auto-repeats too; Tab, Return, Escape, Space and Ctrl+digit
// answer the first press only (a held Return or Ctrl+digit pastes once).
SidePanelKeyResult sidePanelKeyResult(const SidePanelState& state, int displayedCount,
                                      bool bottomEdge, SidePanelKeyTarget target,
                                      const KeyChord& chord);

} // namespace tandle
