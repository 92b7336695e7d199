#pragma once

#include "tandle/presentation/KeyChord.h"

namespace tandle {

struct SpotlightHUDState;

// What a key press in the spotlight panel's search field asks for.
enum class SpotlightKeyAction {
    none,
    moveSelection,        // step, extend
    cycleCategory,        // forward
    commitEditThenReturn, // decide Return again once the open edit is committed
    pasteAllPicked,
    chooseHighlighted,
    cancelInlineEdit,
    clearQuery,
    clearPicks,
    dismiss,
    confirmDeleteChecked,
    deleteHighlighted,
    togglePickHighlighted,
    pickAll,
    startPasteStack, // looping
    copyHighlighted,
    togglePreview,
    chooseListed, // listIndex
    openSettings,
    beginInlineEdit,
    annotateImage,
};

struct SpotlightKeyResult {
    SpotlightKeyAction action = SpotlightKeyAction::none;
    // Not consumed: the key goes on to the search field's own text editing.
    bool consumed = false;
    int step = 0;
    bool extend = false;
    bool forward = false;
    bool looping = false;
    int listIndex = -1;

    friend bool operator==(const SpotlightKeyResult&, const SpotlightKeyResult&) = default;
};

// The panel's whole key map: what a key press does in the given state. Decided from the state
// alone; the panel's model carries the action out. Tab, Return, Escape, Backspace and Space
// answer the first press only; their auto-repeats go to the field. Other keys repeat.
SpotlightKeyResult spotlightKeyResult(const SpotlightHUDState& state, const KeyChord& chord);

} // namespace tandle
