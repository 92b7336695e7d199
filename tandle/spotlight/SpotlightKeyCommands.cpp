// The commands of the spotlight panel's key map: carrying out what spotlightKeyResult decided,
// moving the highlight and cycling the categories.
#include "tandle/spotlight/SpotlightHUDModel.h"

#include "tandle/presentation/ItemActions.h"

namespace tandle {

// Returns whether the key was taken; on false it is left to the search field.
bool SpotlightHUDModel::handleKey(const KeyChord& chord) {
    SpotlightKeyResult result = spotlightKeyResult(state_, chord);
    if (result.action == SpotlightKeyAction::commitEditThenReturn) {
        // Return saves the open edit and goes on with the state the commit left.
        commitInlineEdit();
        // The first decision was made for a state that was still editing, so Return is decided
        // again. The second result may paste the picks, choose the row or leave the key
        // unconsumed. Should the edit still be open, the same action comes back, and perform()
        // does nothing for it.
        result = spotlightKeyResult(state_, chord);
    }
    perform(result);
    return result.consumed;
}

void SpotlightHUDModel::perform(const SpotlightKeyResult& command) {
    using Action = SpotlightKeyAction;
    // Held by value, so the row stays usable while an action changes the list it came from.
    const std::optional<ClipboardItem> highlighted = selectedItem();
    switch (command.action) {
    case Action::none:
    case Action::commitEditThenReturn:
        break;
    case Action::moveSelection:
        moveSelection(command.step, command.extend);
        break;
    case Action::cycleCategory:
        cycleCategory(command.forward);
        break;
    case Action::pasteAllPicked:
        pasteAllPicked();
        break;
    case Action::chooseHighlighted:
        if (highlighted && onSelect_)
            onSelect_(*highlighted);
        break;
    case Action::cancelInlineEdit:
        cancelInlineEdit();
        break;
    case Action::clearQuery:
        // Leaves selectedIndex alone, unlike clearSearch(), which also returns to the first row.
        update([](SpotlightHUDState& s) { s.searchQuery.clear(); });
        break;
    case Action::clearPicks:
        clearPicks();
        break;
    case Action::dismiss:
        if (onDismiss_)
            onDismiss_();
        break;
    case Action::confirmDeleteChecked:
        confirmDeleteChecked();
        break;
    case Action::deleteHighlighted:
        if (highlighted)
            deleteItem(*highlighted);
        break;
    case Action::togglePickHighlighted:
        if (highlighted)
            togglePick(highlighted->id);
        break;
    case Action::pickAll:
        pickAll();
        break;
    case Action::startPasteStack:
        startPasteStack(command.looping);
        break;
    case Action::copyHighlighted:
        // The panel stays open: a copy, not a paste.
        if (highlighted)
            actions_.copy(*highlighted, true);
        break;
    case Action::togglePreview:
        if (highlighted)
            togglePreview(*highlighted);
        break;
    case Action::chooseListed:
        // The index is checked against the list again here; a result's default of -1 chooses
        // nothing.
        if (command.listIndex >= 0 &&
            command.listIndex < static_cast<int>(state_.displayedItems.size()) && onSelect_)
            onSelect_(state_.displayedItems[static_cast<std::size_t>(command.listIndex)]);
        break;
    case Action::openSettings:
        if (services_.openSettings)
            services_.openSettings();
        break;
    case Action::beginInlineEdit:
        if (highlighted)
            beginInlineEdit(*highlighted);
        break;
    case Action::annotateImage:
        if (highlighted)
            annotateImage(*highlighted);
        break;
    }
}

// Moves the highlight by `step` rows. With `extend` it also hands the staging a range from a fixed
// anchor row to the new row; without it the anchor is dropped, so the next extending move starts a
// fresh range.
void SpotlightHUDModel::moveSelection(int step, bool extend) {
    if (state_.isEditing())
        commitInlineEdit();
    // Tested after the commit, because saving the edit may change the rows.
    if (state_.displayedItems.empty())
        return;
    update([step, extend](SpotlightHUDState& s) {
        // These three changes come before the range check, so a press that is refused at either
        // end still ends the hover and brings back a dimmed highlight.
        s.hoveredID.reset();
        s.highlightDimmed = false;
        ++s.highlightTick;
        const int count = static_cast<int>(s.displayedItems.size());
        const int next = s.selectedIndex + step;
        // No wrapping at either end.
        if (next < 0 || next >= count)
            return;
        if (!extend) {
            s.staging.setAnchor(std::nullopt);
            s.selectedIndex = next;
            return;
        }
        std::optional<int> anchor;
        // The anchor is kept as an item's id, not as a row number, so it survives reordering. An
        // anchor whose item has left the list yields no row and is replaced below.
        if (s.staging.anchor())
            anchor = rowIndex(s.displayedItems, *s.staging.anchor());
        // With row 3 highlighted and no anchor, a step of 1 anchors row 3 and ranges from 3 to 4.
        // If the list shrank to 7 rows under a highlight at 7, a step of -1 leads to row 6, which
        // becomes the anchor as well.
        if (!anchor) {
            // The row highlighted before the move, when it is still a row of the list; after
            // the list shrank under the highlight, the row moved to.
            anchor = s.selectedIndex >= 0 && s.selectedIndex < count ? s.selectedIndex : next;
            s.staging.setAnchor(s.displayedItems[static_cast<std::size_t>(*anchor)].id);
        }
        s.staging.setRange(*anchor, next, s.displayedItems, Staging::RangeOrder::listOrder);
        s.selectedIndex = next;
    });
}

void SpotlightHUDModel::cycleCategory(bool forward) {
    const int count = static_cast<int>(allItemCategories.size());
    int position = -1;
    for (int i = 0; i < count; ++i)
        if (allItemCategories[static_cast<std::size_t>(i)] == state_.selectedCategory)
            position = i;
    // A current category that is not in the cycle leaves the selection unchanged.
    if (position < 0)
        return;
    // Adding count keeps the remainder from going negative: with five categories, going back from
    // position 0 gives (0 - 1 + 5) % 5 = 4, the last one.
    selectCycledCategory((position + (forward ? 1 : -1) + count) % count);
}

void SpotlightHUDModel::selectCycledCategory(int index) {
    if (index < 0 || index >= static_cast<int>(allItemCategories.size()))
        return;
    // The chosen tag stays: cycling back to Tags finds it again.
    update([index](SpotlightHUDState& s) {
        s.selectedCategory = allItemCategories[static_cast<std::size_t>(index)];
        // The old row number means nothing in another category's list, so the highlight starts at
        // the top.
        s.selectedIndex = 0;
        s.highlightDimmed = false;
        ++s.highlightTick;
    });
}

void SpotlightHUDModel::togglePreview(const ClipboardItem& item) {
    // The callback carries its own copy of the handler instead of `this`, so it can run later
    // without touching the model. A handler set afterwards is not seen by it.
    Select select = onSelect_;
    actions_.togglePreview(item, [select](const ClipboardItem& shown) {
        if (select)
            select(shown);
    });
}

} // namespace tandle
