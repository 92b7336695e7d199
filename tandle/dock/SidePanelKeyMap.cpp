/*
 * Maps one key press to a result value that names an action and its arguments; nothing here
 * changes the dock's state. The entry point settles the search field's Return first and passes
 * every other press to the root's map. That map tests fixed keys in a switch, then Return, digits
 * and letters, and the first match decides.
 */
#include "tandle/dock/SidePanelKeyMap.h"

#include "tandle/dock/SidePanelState.h"

namespace tandle {

namespace {

using Action = SidePanelKeyAction;

// With the default action the press is spent without effect, unlike a plain `{}`, which reports it
// as not handled.
SidePanelKeyResult handled(Action action = Action::none) {
    SidePanelKeyResult r;
    r.action = action;
    r.handled = true;
    return r;
}

SidePanelKeyResult move(int step, bool extend) {
    SidePanelKeyResult r = handled(Action::moveSelection);
    r.step = step;
    r.extend = extend;
    return r;
}

SidePanelKeyResult cycle(bool forward) {
    SidePanelKeyResult r = handled(Action::cycleCategory);
    r.forward = forward;
    return r;
}

// One layer per press: with a query typed in selection mode, the first Escape asks to clear the
// query, and the next ones see the changed state and go further down.
SidePanelKeyResult escapeCascade(const SidePanelState& state) {
    if (!state.searchQuery.empty())
        return handled(Action::clearQuery);
    if (state.isSelecting)
        return handled(Action::leaveSelection);
    return handled(Action::dismiss);
}

SidePanelKeyResult rootResult(const SidePanelState& state, int count, bool bottomEdge,
                              const KeyChord& chord) {
    const bool valid = state.isSelectedValid(count);
    const bool command = chord.has(KeyChord::command);
    switch (chord.key) {
    case Qt::Key_Down:
        return move(+1, chord.has(KeyChord::shift));
    case Qt::Key_Up:
        return move(-1, chord.has(KeyChord::shift));
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const bool forward = chord.key == Qt::Key_Right;
        // Along the bottom edge these keys move the selection even while a query is typed, and
        // Shift does not extend it.
        if (bottomEdge)
            return move(forward ? +1 : -1, false);
        if (!state.searchQuery.empty())
            return {}; // the field moves its caret
        return cycle(forward);
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // A held Tab cycles once; its repeats are spent too, so the focus never leaves by Tab.
        if (chord.isRepeat)
            return handled();
        // Shift+Tab may arrive as Backtab or as Tab with Shift, so either one cycles backward.
        return cycle(!(chord.has(KeyChord::shift) || chord.key == Qt::Key_Backtab));
    case Qt::Key_Escape:
        return chord.isRepeat ? SidePanelKeyResult{} : escapeCascade(state);
    case Qt::Key_Space:
        if (chord.isRepeat || !valid)
            return {};
        // A plain Space must stay typable once a query has begun; with the option modifier it
        // previews regardless.
        if (chord.hasOnly(KeyChord::option) ||
            (chord.hasNoModifiers() && state.searchQuery.empty()))
            return handled(Action::previewSelected);
        return {};
    case Qt::Key_Comma:
        return command ? handled(Action::openSettings) : SidePanelKeyResult{};
    default:
        break;
    }
    if (chord.isReturn()) {
        if (chord.isRepeat || !valid)
            return {};
        return handled(state.isSelecting ? Action::toggleStagedSelected : Action::chooseSelected);
    }
    if (const std::optional<int> digit = chord.digit()) {
        // With 3 rows shown, digit 3 gives listIndex 2, while 0 and 4 stay unhandled, repeats
        // included.
        if (!command || *digit < 1 || *digit > count)
            return {};
        // One paste per press: the repeats of a held Ctrl+digit are swallowed.
        if (chord.isRepeat)
            return handled();
        SidePanelKeyResult r = handled(Action::chooseListed);
        r.listIndex = *digit - 1;
        return r;
    }
    if (const std::optional<char> letter = chord.letter()) {
        if (*letter == 'a' && command && state.isSelecting)
            return handled(Action::selectAllDisplayed);
        // With a query present the copy key is left unhandled, so the field can copy its own text.
        if (*letter == 'c' && command && !chord.has(KeyChord::shift) && state.searchQuery.empty() &&
            valid)
            return handled(Action::copySelected);
    }
    return {};
}

} // namespace

SidePanelKeyResult sidePanelKeyResult(const SidePanelState& state, int displayedCount,
                                      bool bottomEdge, SidePanelKeyTarget target,
                                      const KeyChord& chord) {
    // The field's own Return pastes even in selection mode, where the root's would stage; its
    // other handlers (Escape, ",", Space, digits) are the root's.
    if (target == SidePanelKeyTarget::searchField && chord.isReturn() && !chord.isRepeat &&
        state.isSelectedValid(displayedCount))
        return handled(Action::chooseSelected);
    // A repeated Return, or one without a valid selection, also gets here and comes back
    // unhandled.
    return rootResult(state, displayedCount, bottomEdge, chord);
}

} // namespace tandle
