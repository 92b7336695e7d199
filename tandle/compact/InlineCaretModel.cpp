// The compact list's state, its derived list, paging, showing and the preview that follows the
// highlight.
#include "tandle/compact/InlineCaretModel.h"

#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"

namespace tandle {

InlineCaretModel::InlineCaretModel(HistoryStore& store, PasteStack& pasteStack,
                                   UserDefaults& defaults, Executor& executor, ItemActions& actions,
                                   Select onSelect, Dismiss onDismiss, InlineCaretServices services)
    : store_(store), pasteStack_(pasteStack), defaults_(defaults), executor_(executor),
      actions_(actions), onSelect_(std::move(onSelect)), onDismiss_(std::move(onDismiss)),
      services_(std::move(services)) {}

// A load still queued by loadMoreIfNeeded() finds the flag cleared or its weak pointer expired,
// and returns without touching the model.
InlineCaretModel::~InlineCaretModel() {
    *alive_ = false;
}

// Applies `change` to the state in place, then raises a negative index to 0, moves the open
// preview and tells the listeners, in that order. Listeners therefore read the finished state
// through state() and get the former one as the argument.
void InlineCaretModel::update(const std::function<void(InlineCaretState&)>& change) {
    const InlineCaretState before = state_;
    change(state_);
    // Only the lower end is corrected here. An index past the last row can stay, which is why the
    // readers of the index check it against the rows.
    if (state_.selectedIndex < 0)
        state_.selectedIndex = 0;
    // Compared after the correction, so a change from 0 to -1 counts as no move.
    if (state_.selectedIndex != before.selectedIndex)
        followSelection(state_.selectedIndex);
    changed(before);
}

QString InlineCaretModel::appTheme() const {
    return defaults_.string(QStringLiteral("appTheme"), QStringLiteral("tandleCream"));
}

std::vector<ClipboardItem> InlineCaretModel::filteredItems() const {
    // The store keeps its page for an unchanged filter, so repeated reads cost no query.
    if (!state_.searchQuery.empty())
        return store_.filtered(state_.searchQuery, state_.selectedCategory);
    // With neither query nor category the rows are the store's own list; a category alone is
    // filtered with an empty query.
    if (state_.selectedCategory == ItemCategory::all)
        return store_.items.get();
    return store_.filtered(std::string(), state_.selectedCategory);
}

std::optional<ClipboardItem> InlineCaretModel::highlightedItem() const {
    const std::vector<ClipboardItem> rows = filteredItems();
    const int i = state_.selectedIndex;
    if (i < 0 || i >= static_cast<int>(rows.size()))
        return std::nullopt;
    return rows[static_cast<std::size_t>(i)];
}

void InlineCaretModel::loadMoreIfNeeded(int index) {
    const int count = static_cast<int>(filteredItems().size());
    // The last row first: a list of one row only asks for older rows.
    const bool older = index == count - 1;
    // Of 50 rows, index 49 asks for older ones and index 0 for newer ones; 1 to 48 end here.
    if (!older && index != 0)
        return;
    std::weak_ptr<bool> alive = alive_;
    // Never while the list is being laid out; the filter is read when the load runs.
    executor_.postMain([this, alive, older] {
        if (auto a = alive.lock(); !a || !*a)
            return;
        if (older)
            store_.loadMore(state_.searchQuery, state_.selectedCategory);
        else
            store_.loadPrevious(state_.searchQuery, state_.selectedCategory);
    });
}

void InlineCaretModel::resetForShow() {
    // One update for all the fields, so listeners hear of the reset once and never see it half
    // done.
    update([](InlineCaretState& s) {
        s.selectedIndex = 0;
        s.searchQuery.clear();
        s.isSearchSelected = false;
        s.selectedCategory = ItemCategory::all;
        s.staging.clear();
    });
}

// Runs inside update(), before `changed` is emitted, with the new index already in the state. It
// never opens a preview, it only changes one that is open.
void InlineCaretModel::followSelection(int index) {
    ItemWindows& windows = actions_.windows();
    if (!windows.isPreviewVisible())
        return;
    const std::vector<ClipboardItem> rows = filteredItems();
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return;
    const ClipboardItem item = rows[static_cast<std::size_t>(index)];
    // An item whose file is gone cannot be previewed: the preview closes and the item leaves the
    // history.
    if (actions_.files().isMissingOnDisk(item)) {
        windows.closePreview();
        store_.deleteItem(item);
        return;
    }
    windows.showPreview(item, store_.imageURL(item), {});
}

} // namespace tandle
