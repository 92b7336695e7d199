/*
 * Sorts a key press in the search field into one that drives the list and one that stays ordinary
 * editing, keeping no state between calls. The kinds of key are tested in turn, with arrows going
 * to a helper. An arrow that is taken is consumed even without onMove, while Return, digits and
 * Space pass on to the field when their callback is absent.
 */
#include "tandle/popover/SearchFieldKeys.h"

namespace tandle {

namespace {

bool handleArrow(const KeyChord& chord, const std::string& text, bool isNavigatingList,
                 const SearchFieldCallbacks& callbacks) {
    const bool up = chord.key == Qt::Key_Up;
    if (up || chord.key == Qt::Key_Down) {
        if (callbacks.onMove)
            callbacks.onMove(up ? MoveDirection::up : MoveDirection::down);
        return true;
    }
    // Left and Right answer the press only; a held key repeats as caret moves.
    if (chord.isRepeat || !chord.hasNoModifiers())
        return false;
    // With text and no highlighted row, Left and Right must stay with the caret.
    if (!isNavigatingList && !text.empty())
        return false;
    if (callbacks.onMove)
        callbacks.onMove(chord.key == Qt::Key_Left ? MoveDirection::left : MoveDirection::right);
    return true;
}

} // namespace

bool searchFieldHandlesKey(const KeyChord& chord, std::string& text, bool isNavigatingList,
                           const SearchFieldCallbacks& callbacks) {
    if (chord.isArrow())
        return handleArrow(chord, text, isNavigatingList, callbacks);

    if (chord.isReturn()) {
        if (chord.isRepeat || !chord.hasNoModifiers() || !callbacks.onSubmit)
            return false;
        callbacks.onSubmit();
        return true;
    }

    if (const auto digit = chord.digit()) {
        // Ctrl+0 has no row and is passed on.
        if (!chord.has(KeyChord::command) || *digit < 1 || *digit > 9 || !callbacks.onQuickCopy)
            return false;
        callbacks.onQuickCopy(*digit - 1);
        return true;
    }

    if (chord.key == Qt::Key_Space) {
        if (chord.isRepeat || !callbacks.onPreview)
            return false;
        // Plain Space must still type a space once there is text, so there the preview needs
        // Option.
        const bool optionOnly = chord.hasOnly(KeyChord::option);
        if (!optionOnly && !(chord.hasNoModifiers() && text.empty()))
            return false;
        callbacks.onPreview();
        return true;
    }

    if (chord.key == Qt::Key_Backspace) {
        if (chord.isRepeat || !chord.has(KeyChord::command))
            return false;
        // One press clears or deletes, not both; repeats are refused above, so holding the key
        // cannot run on from clearing to deleting.
        if (!text.empty()) {
            text.clear();
            return true;
        }
        if (!callbacks.onDelete)
            return false;
        callbacks.onDelete();
        return true;
    }
    return false;
}

} // namespace tandle
