// The popover's list commands and its picking, driven from the search field and the key map.
#include "tandle/popover/PopoverModel.h"

#include "core/paste/PasteStack.h"
#include "core/store/HistoryStore.h"
#include "tandle/presentation/ItemActions.h"

#include <algorithm>

namespace tandle {

// Left and right only change the category. Up and down move the highlight by one row through
// displayItems(), and with shift they also pick the rows passed over, measured from an anchor that
// stays put.
void PopoverModel::moveSelection(MoveDirection direction, bool shift) {
    // Runs before any early return, so a key press that leaves the highlight where it is still
    // undims it and restarts the dimming wait.
    update([this](PopoverState& s) { bumpHighlight(s); });
    if (direction == MoveDirection::left || direction == MoveDirection::right) {
        cycleCategoryByKey(direction == MoveDirection::right);
        return;
    }
    const bool up = direction == MoveDirection::up;
    const std::vector<ClipboardItem> rows = displayItems();
    std::optional<int> index;
    if (state_.selectedID)
        index = rowIndex(rows, *state_.selectedID);

    // With no highlight, or one whose row is not shown, both up and down land on the first row.
    // Shift also enters picking mode there.
    if (!index) {
        if (rows.empty())
            return;
        update([&rows, shift](PopoverState& s) {
            s.selectedID = rows.front().id;
            if (shift) {
                s.isSelecting = true;
                s.staging.togglePick(rows.front().id);
            }
        });
        return;
    }

    const int i = *index;
    // Up from the first row removes the highlight, so the next up or down comes back to row 0
    // through the branch above. With shift held nothing changes, which keeps the range as it is.
    if (up && i == 0) {
        if (!shift)
            update([](PopoverState& s) { s.selectedID.reset(); });
        return;
    }
    const int count = static_cast<int>(rows.size());
    // Down is clamped to the last row: with 5 rows and i = 4, min(5, 4) gives 4 and the highlight
    // stays.
    const int next = up ? i - 1 : std::min(i + 1, count - 1);
    update([&rows, shift, i, next](PopoverState& s) {
        s.selectedID = rows[static_cast<std::size_t>(next)].id;
        if (!shift)
            return;
        s.isSelecting = true;
        std::optional<int> anchor;
        if (s.staging.anchor())
            anchor = rowIndex(rows, *s.staging.anchor());
        // An anchor that is missing or no longer among the rows is replaced by the row being left,
        // so the range starts where the highlight was.
        if (!anchor) {
            s.staging.setAnchor(rows[static_cast<std::size_t>(i)].id);
            anchor = i;
        }
        // The anchor index is passed anew each time. Starting on row 2, shift+down twice gives the
        // ranges 2 to 3 and 2 to 4, and shift+up then gives 2 to 3 again.
        s.staging.setRange(*anchor, next, rows, Staging::RangeOrder::fromAnchor);
    });
}

// Two or more picks are merged, whatever the mode. Outside picking mode the highlighted or first
// row is chosen; in picking mode a single pick is chosen, and without picks nothing happens.
void PopoverModel::submit() {
    if (state_.staging.count() >= 2) {
        pasteAllPicked();
        return;
    }
    const std::vector<ClipboardItem> rows = displayItems();
    if (!state_.isSelecting) {
        if (const auto index = highlightedOrFirst(rows))
            actions_.choose(rows[static_cast<std::size_t>(*index)]);
        return;
    }
    if (state_.staging.isEmpty())
        return;
    // The pick is looked up among the shown rows, so one that the current filter hides is not
    // chosen.
    if (const auto index = rowIndex(rows, state_.staging.picks().front()))
        actions_.choose(rows[static_cast<std::size_t>(*index)]);
}

// The index counts from 0 over the shown rows: with 3 rows, 0 to 2 act and 3 is ignored. In
// picking mode the row is picked or unpicked instead of chosen.
void PopoverModel::quickCopy(int index) {
    const std::vector<ClipboardItem> rows = displayItems();
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return;
    const ClipboardItem& row = rows[static_cast<std::size_t>(index)];
    if (state_.isSelecting)
        togglePick(row);
    else
        actions_.choose(row);
}

void PopoverModel::togglePreviewOfTarget() {
    if (const auto target = targetItem())
        togglePreview(*target);
}

void PopoverModel::togglePreview(const ClipboardItem& item) {
    // Calling an empty std::function throws, so the optional service is tested first and null is
    // passed in its place.
    actions_.togglePreview(item, {}, services_.previewPanel ? services_.previewPanel() : nullptr);
}

void PopoverModel::deleteTarget() {
    if (const auto target = targetItem())
        actions_.deleteItem(*target, deleteFileOnDelete());
}

// A plain click chooses the item only outside picking mode; within it, the click toggles the pick.
// Command or shift enters picking mode, and shift wins when both are held.
void PopoverModel::handleRowClick(const ClipboardItem& item, bool command, bool shift) {
    if (!state_.isSelecting && !command && !shift) {
        actions_.choose(item);
        return;
    }
    const std::vector<ClipboardItem> rows = displayItems();
    update([&](PopoverState& s) {
        s.isSelecting = true;
        if (!shift) {
            s.staging.togglePick(item.id);
            return;
        }
        // This applies only to a range with no starting point. With B highlighted, a shift-click
        // on D makes B the anchor, appends B, then extends to D.
        if (!s.staging.anchor() && s.staging.isEmpty()) {
            // The highlighted row, else the first, becomes the anchor and the first pick.
            std::optional<Uuid> anchor = s.selectedID;
            if (!anchor && !rows.empty())
                anchor = rows.front().id;
            s.staging.setAnchor(anchor);
            // When the clicked row is itself the anchor, it is left for extendTo below to add.
            if (anchor && *anchor != item.id)
                s.staging.append(*anchor);
        }
        s.staging.extendTo(item.id, rows);
    });
}

void PopoverModel::togglePick(const ClipboardItem& item) {
    update([&item](PopoverState& s) { s.staging.togglePick(item.id); });
}

void PopoverModel::pickRange(const ClipboardItem& clicked) {
    const std::vector<ClipboardItem> rows = displayItems();
    update([&](PopoverState& s) { s.staging.extendTo(clicked.id, rows); });
}

// Both ends must be indices of shown rows, otherwise the picks stay as they were. `from` acts as
// the anchor and may be greater than `to`.
void PopoverModel::setPickRange(int from, int to) {
    const std::vector<ClipboardItem> rows = displayItems();
    const int count = static_cast<int>(rows.size());
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    update([&](PopoverState& s) {
        s.staging.setRange(from, to, rows, Staging::RangeOrder::fromAnchor);
    });
}

// Mode and picks are reset in one update, so listeners never see picking mode off with picks left
// over.
void PopoverModel::endPicking() {
    update([](PopoverState& s) {
        s.isSelecting = false;
        s.staging.clear();
    });
}

void PopoverModel::startPasteStack() {
    // Picks are resolved through the store and not the shown rows, so the filter has no say in
    // what is stacked. Fewer than two items leave the picks and the mode untouched.
    const std::vector<ClipboardItem> items =
        state_.staging.resolve([this](const Uuid& id) { return store_.item(id); });
    if (items.size() < 2)
        return;
    pasteStack_.start(items, pasteStackLoops());
    actions_.writer().copyItem(items.front(), std::nullopt, true);
    // `items` is a local copy, so the picks can be cleared once the stack has started.
    endPicking();
    actions_.panels().hidePanels(true);
    if (services_.showPasteStackHUD)
        services_.showPasteStackHUD();
}

} // namespace tandle
