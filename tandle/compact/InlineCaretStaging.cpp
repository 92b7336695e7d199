// The compact list's staged rows and what uses them: Paste All, the paste stacks and deleting.
#include "tandle/compact/InlineCaretModel.h"

#include "core/paste/PasteStack.h"
#include "core/store/HistoryStore.h"
#include "tandle/presentation/ItemActions.h"

namespace tandle {

std::vector<ClipboardItem> InlineCaretModel::stagedItems() const {
    return state_.staging.resolve([this](const Uuid& id) { return store_.item(id); });
}

void InlineCaretModel::togglePick(const ClipboardItem& item) {
    update([&item](InlineCaretState& s) { s.staging.togglePick(item.id); });
}

void InlineCaretModel::selectRange(int from, int to) {
    const std::vector<ClipboardItem> rows = filteredItems();
    const int count = static_cast<int>(rows.size());
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    update([&rows, from, to](InlineCaretState& s) {
        s.staging.setRange(from, to, rows, Staging::RangeOrder::fromAnchor);
    });
}

void InlineCaretModel::extendStaged(const ClipboardItem& item) {
    const std::vector<ClipboardItem> rows = filteredItems();
    update([&rows, &item](InlineCaretState& s) {
        s.staging.extendTo(item.id, rows, Staging::RangeOrder::fromAnchor);
    });
}

void InlineCaretModel::toggleSelection() {
    if (const std::optional<ClipboardItem> item = highlightedItem())
        togglePick(*item);
}

void InlineCaretModel::selectAll() {
    // Only the rows loaded so far, replacing what was staged.
    const std::vector<ClipboardItem> rows = filteredItems();
    update(
        [&rows](InlineCaretState& s) { s.staging.selectAll(rows, Staging::SelectAll::replace); });
}

void InlineCaretModel::clearStaged() {
    update([](InlineCaretState& s) { s.staging.clear(); });
}

void InlineCaretModel::pasteAllStaged() {
    const std::vector<ClipboardItem> items = stagedItems();
    if (items.empty())
        return;
    // Always joined by a line feed; the joined text waits on the clipboard, nothing is typed.
    actions_.copyMerged(items, PasteDelimiter::newline, [this] {
        clearStaged();
        if (onDismiss_)
            onDismiss_();
    });
}

void InlineCaretModel::startPasteStack(bool looping) {
    std::vector<ClipboardItem> items;
    if (state_.isStagingMode()) {
        items = stagedItems();
    } else {
        // A single staged row is ignored: the stack runs from the highlight to the end.
        const std::vector<ClipboardItem> rows = filteredItems();
        const int i = state_.selectedIndex;
        if (i < 0 || i >= static_cast<int>(rows.size()))
            return;
        items.assign(rows.begin() + i, rows.end());
    }
    if (items.size() < 2)
        return;
    pasteStack_.start(items, looping);
    // The first ⌘V elsewhere pastes the first item.
    actions_.writer().copyItem(items.front(), std::nullopt, false);
    clearStaged();
    if (onDismiss_)
        onDismiss_();
    if (services_.showPasteStackHUD)
        services_.showPasteStackHUD();
}

void InlineCaretModel::deleteStaged() {
    const std::vector<ClipboardItem> items = stagedItems();
    if (items.empty())
        return;
    // No alert here: staging and deleting are both deliberate keys; the highlight stays put.
    for (const ClipboardItem& item : items)
        store_.deleteItem(item);
    clearStaged();
}

} // namespace tandle
