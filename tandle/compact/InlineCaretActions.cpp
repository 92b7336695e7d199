// The compact list's operations on the highlighted item and the list: choosing, moving,
// previewing, starring, copying, deleting, editing, annotating, categories and row clicks.
#include "tandle/compact/InlineCaretModel.h"

#include "core/store/HistoryStore.h"
#include "tandle/presentation/ItemActions.h"

namespace tandle {

void InlineCaretModel::confirm() {
    if (state_.isStagingMode()) {
        pasteAllStaged();
        return;
    }
    if (state_.staging.count() == 1) {
        // The staged row wins over the highlight; the next showing clears the staging.
        if (const std::optional<ClipboardItem> staged =
                store_.item(state_.staging.picks().front())) {
            if (onSelect_)
                onSelect_(*staged);
            return;
        }
    }
    if (const std::optional<ClipboardItem> item = highlightedItem(); item && onSelect_)
        onSelect_(*item);
}

void InlineCaretModel::moveSelection(int delta, bool extending) {
    const std::vector<ClipboardItem> rows = filteredItems();
    const int count = static_cast<int>(rows.size());
    if (count == 0)
        return;
    const int next = state_.selectedIndex + delta;
    // No wrapping, and a step that would pass either end does not move at all.
    if (next < 0 || next >= count)
        return;
    update([&rows, count, next, extending](InlineCaretState& s) {
        if (!extending) {
            // With rows staged the anchor stays, so a later extension goes on from it.
            if (s.staging.isEmpty())
                s.staging.setAnchor(std::nullopt);
            s.selectedIndex = next;
            return;
        }
        std::optional<int> start;
        if (s.staging.anchor())
            start = rowIndex(rows, *s.staging.anchor());
        if (!start) {
            // The highlighted row anchors the range, unless the list shrank under it: then the
            // row moved to does.
            start = s.selectedIndex < count ? s.selectedIndex : next;
            s.staging.setAnchor(rows[static_cast<std::size_t>(*start)].id);
        }
        s.staging.setRange(*start, next, rows, Staging::RangeOrder::fromAnchor);
        s.selectedIndex = next;
    });
}

void InlineCaretModel::jumpTop(bool shiftHeld) {
    const std::vector<ClipboardItem> rows = filteredItems();
    if (rows.empty())
        return;
    update([&rows, shiftHeld](InlineCaretState& s) {
        s.selectedIndex = 0;
        if (!shiftHeld)
            return;
        const std::optional<Uuid> anchor = s.staging.anchor();
        const int start = anchor ? rowIndex(rows, *anchor).value_or(0) : 0;
        s.staging.setRange(start, 0, rows, Staging::RangeOrder::fromAnchor);
    });
}

void InlineCaretModel::jumpBottom(bool shiftHeld) {
    const std::vector<ClipboardItem> rows = filteredItems();
    if (rows.empty())
        return;
    const int last = static_cast<int>(rows.size()) - 1;
    update([&rows, last, shiftHeld](InlineCaretState& s) {
        s.selectedIndex = last;
        if (!shiftHeld)
            return;
        const std::optional<Uuid> anchor = s.staging.anchor();
        const int start = anchor ? rowIndex(rows, *anchor).value_or(0) : 0;
        s.staging.setRange(start, last, rows, Staging::RangeOrder::fromAnchor);
    });
}

void InlineCaretModel::quickSelect(int index) {
    const std::vector<ClipboardItem> rows = filteredItems();
    if (index < 0 || index >= static_cast<int>(rows.size()) || !onSelect_)
        return;
    onSelect_(rows[static_cast<std::size_t>(index)]);
}

void InlineCaretModel::quickLook() {
    const std::optional<ClipboardItem> item = highlightedItem();
    if (!item)
        return;
    // Copying from the preview chooses the item it shows.
    actions_.togglePreview(*item, [select = onSelect_](const ClipboardItem& shown) {
        if (select)
            select(shown);
    });
}

void InlineCaretModel::toggleFavorite() {
    if (const std::optional<ClipboardItem> item = highlightedItem())
        store_.toggleFavorite(*item);
    update([](InlineCaretState&) {});
}

void InlineCaretModel::copyItem() {
    // A copy, not a paste: the panel stays and the monitor adopts the write.
    if (const std::optional<ClipboardItem> item = highlightedItem())
        actions_.copy(*item, true);
}

void InlineCaretModel::deleteItem() {
    const std::optional<ClipboardItem> item = highlightedItem();
    if (!item)
        return;
    store_.deleteItem(*item);
    const int count = static_cast<int>(filteredItems().size());
    update([count](InlineCaretState& s) {
        s.selectedIndex = std::max(0, std::min(s.selectedIndex, count - 1));
    });
}

void InlineCaretModel::cycleCategory(bool forward) {
    const int count = static_cast<int>(allItemCategories.size());
    int position = -1;
    for (int i = 0; i < count; ++i)
        if (allItemCategories[static_cast<std::size_t>(i)] == state_.selectedCategory)
            position = i;
    if (position < 0)
        return;
    const int next = (position + (forward ? 1 : -1) + count) % count;
    // The query, its selection and the staged rows stay.
    update([next](InlineCaretState& s) {
        s.selectedCategory = allItemCategories[static_cast<std::size_t>(next)];
        s.selectedIndex = 0;
    });
}

void InlineCaretModel::annotateImage(const ClipboardItem& item) {
    // The panels go first, without giving the focus back; an unreadable picture then ends the
    // action with nothing opened.
    actions_.panels().hidePanels(false);
    actions_.annotateImage(item, false);
}

void InlineCaretModel::editText(const ClipboardItem& item) {
    if (item.kind != ItemKind::text)
        return;
    actions_.panels().hidePanels(false);
    actions_.editText(item);
}

void InlineCaretModel::handleRowTap(const ClipboardItem& item, unsigned modifiers) {
    // A click never moves the highlight.
    if (modifiers & KeyChord::shift)
        extendStaged(item);
    else if ((modifiers & KeyChord::command) || !state_.staging.isEmpty())
        togglePick(item);
    else if (onSelect_)
        onSelect_(item);
}

void InlineCaretModel::clearCategory() {
    update([](InlineCaretState& s) {
        s.selectedCategory = ItemCategory::all;
        s.selectedIndex = 0;
    });
}

void InlineCaretModel::clearQuery() {
    update([](InlineCaretState& s) {
        s.searchQuery.clear();
        s.isSearchSelected = false;
        s.selectedIndex = 0;
    });
}

void InlineCaretModel::openSettings() {
    // The settings window opens with every panel hidden and the focus kept here.
    actions_.panels().hidePanels(false);
    if (services_.openSettings)
        services_.openSettings();
}

} // namespace tandle
