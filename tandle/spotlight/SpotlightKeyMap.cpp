/*
 * Turns a key press and the panel's state into a SpotlightKeyResult and changes neither.
 * spotlightKeyResult first turns away repeats of the first-press keys, then matches fixed keys,
 * and finally reads Command chords as digits or letters. Where one key has several meanings, the
 * order of the tests in returnKey, escapeKey and commandLetter decides which wins. The small
 * builders mark their result consumed, while a default result leaves the key to the search field.
 */
#include "tandle/spotlight/SpotlightKeyMap.h"

#include "tandle/spotlight/SpotlightHUDState.h"

namespace tandle {

namespace {

using Action = SpotlightKeyAction;

SpotlightKeyResult consumed(Action action) {
    SpotlightKeyResult result;
    result.action = action;
    result.consumed = true;
    return result;
}

SpotlightKeyResult move(int step, bool extend) {
    SpotlightKeyResult result = consumed(Action::moveSelection);
    result.step = step;
    result.extend = extend;
    return result;
}

SpotlightKeyResult cycle(bool forward) {
    SpotlightKeyResult result = consumed(Action::cycleCategory);
    result.forward = forward;
    return result;
}

SpotlightKeyResult stack(bool looping) {
    SpotlightKeyResult result = consumed(Action::startPasteStack);
    result.looping = looping;
    return result;
}

// The keys that answer their first press only.
bool isDownOnlyKey(const KeyChord& chord) {
    return chord.key == Qt::Key_Tab || chord.isReturn() || chord.key == Qt::Key_Escape ||
           chord.key == Qt::Key_Backspace || chord.key == Qt::Key_Space;
}

SpotlightKeyResult returnKey(const SpotlightHUDState& s) {
    // The edit has to be tested first: picks and a highlighted row can exist beside it, and acting
    // on them would skip the save.
    if (s.isEditing())
        return consumed(Action::commitEditThenReturn);
    // A single pick does not count: Return then chooses the highlighted row.
    if (s.staging.count() >= 2)
        return consumed(Action::pasteAllPicked);
    if (s.selectedItem())
        return consumed(Action::chooseHighlighted);
    return {};
}

// Undoes one layer a press, in this order: the open edit, the query, the picks, then the panel
// itself. The last step has no condition, so Escape is consumed in any state.
SpotlightKeyResult escapeKey(const SpotlightHUDState& s) {
    if (s.isEditing())
        return consumed(Action::cancelInlineEdit);
    if (!s.searchQuery.empty())
        return consumed(Action::clearQuery);
    if (!s.staging.isEmpty())
        return consumed(Action::clearPicks);
    return consumed(Action::dismiss);
}

SpotlightKeyResult commandLetter(const SpotlightHUDState& s, const KeyChord& chord, char letter) {
    const bool queryEmpty = s.searchQuery.empty();
    const int picks = s.staging.count();
    const std::optional<ClipboardItem> highlighted = s.selectedItem();
    switch (letter) {
    case 'k':
        return highlighted ? consumed(Action::togglePickHighlighted) : SpotlightKeyResult{};
    case 'a':
        // With text in the query and nothing picked, the chord is left to the field. Once
        // something is picked it extends to picking all, even while a query is set.
        return queryEmpty || picks > 0 ? consumed(Action::pickAll) : SpotlightKeyResult{};
    case 'd':
        // Consumed even when nothing is picked, so the chord does not reach the field.
        return consumed(Action::clearPicks);
    case 's':
    case 'l':
        // Both letters need at least two picks; 'l' asks for a looping stack and 's' for a plain
        // one.
        return picks >= 2 ? stack(letter == 'l') : SpotlightKeyResult{};
    case 'v':
        // Without Option the chord passes through, which leaves ordinary pasting to the field.
        return chord.has(KeyChord::option) && picks >= 2 ? consumed(Action::pasteAllPicked)
                                                         : SpotlightKeyResult{};
    case 'c':
        // Once a query is typed, Command+C belongs to the field's own text.
        return !chord.has(KeyChord::shift) && queryEmpty && highlighted
                   ? consumed(Action::copyHighlighted)
                   : SpotlightKeyResult{};
    case 'e':
        if (highlighted && highlighted->kind == ItemKind::text)
            return consumed(Action::beginInlineEdit);
        if (highlighted && highlighted->kind == ItemKind::image)
            return consumed(Action::annotateImage);
        return {};
    default:
        return {};
    }
}

} // namespace

SpotlightKeyResult spotlightKeyResult(const SpotlightHUDState& s, const KeyChord& chord) {
    // Has to come before the switch: otherwise a held Escape would run through its layers and
    // close the panel.
    if (chord.isRepeat && isDownOnlyKey(chord))
        return {};
    const bool command = chord.has(KeyChord::command);
    const bool queryEmpty = s.searchQuery.empty();
    switch (chord.key) {
    case Qt::Key_Down:
        return move(1, chord.has(KeyChord::shift));
    case Qt::Key_Up:
        return move(-1, chord.has(KeyChord::shift));
    case Qt::Key_Left:
        // With text typed, Left and Right stay with the field to move its caret. Tab below cycles
        // whatever the query holds.
        return queryEmpty ? cycle(false) : SpotlightKeyResult{};
    case Qt::Key_Right:
        return queryEmpty ? cycle(true) : SpotlightKeyResult{};
    case Qt::Key_Tab:
        return cycle(!chord.has(KeyChord::shift));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return returnKey(s);
    case Qt::Key_Escape:
        return escapeKey(s);
    case Qt::Key_Backspace:
        if (!command)
            return {};
        // Picks take precedence over the highlighted row, and deleting them goes through a
        // confirmation step.
        if (!s.staging.isEmpty())
            return consumed(Action::confirmDeleteChecked);
        return s.selectedItem() ? consumed(Action::deleteHighlighted) : SpotlightKeyResult{};
    case Qt::Key_Space: {
        // A plain Space previews just while the query is empty, since otherwise it is a character
        // being typed. Option+Space previews with or without a query.
        const bool previewChord =
            chord.hasOnly(KeyChord::option) || (chord.hasNoModifiers() && queryEmpty);
        return previewChord && s.selectedItem() ? consumed(Action::togglePreview)
                                                : SpotlightKeyResult{};
    }
    case Qt::Key_Comma:
        return command ? consumed(Action::openSettings) : SpotlightKeyResult{};
    default:
        break;
    }
    if (!command)
        return {};
    if (const std::optional<int> digit = chord.digit()) {
        const int n = *digit;
        // Digits count rows from 1: Command+3 gives listIndex 2 and needs at least three rows.
        // Command+0, or a digit past the last row, is not consumed.
        if (n < 1 || n > static_cast<int>(s.displayedItems.size()))
            return {};
        SpotlightKeyResult result = consumed(Action::chooseListed);
        result.listIndex = n - 1;
        return result;
    }
    if (const std::optional<char> letter = chord.letter())
        return commandLetter(s, chord, *letter);
    return {};
}

} // namespace tandle
