#include "tandle/spotlight/SpotlightHUDController.h"

#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"
#include "tandle/spotlight/SpotlightHUDModel.h"

namespace tandle {

SpotlightHUDController::SpotlightHUDController(SpotlightHUDModel& model, HistoryStore& store,
                                               Executor& executor)
    : model_(model), store_(store), executor_(executor), items_(store.items.get()),
      folders_(store.folders.get()), landedPages_(store.landedPages()) {
    stateChanged_ =
        model_.changed.connect([this](const SpotlightHUDState& before) { stateChanged(before); });
    storeChanged_ = store_.changed.connect([this] { storeChanged(); });
}

SpotlightHUDController::~SpotlightHUDController() {
    *alive_ = false;
}

void SpotlightHUDController::stateChanged(const SpotlightHUDState& before) {
    const SpotlightHUDState& s = model_.state();
    // Only once the view is up: before that nothing is shown and nothing needs to follow.
    if (!appeared_)
        return;
    const bool highlightMoved = s.selectedIndex != before.selectedIndex;
    if (s.highlightTick != before.highlightTick)
        restartDimming();
    if (s.searchQuery != before.searchQuery)
        queryChanged();
    if (s.selectedCategory != before.selectedCategory || s.selectedTagID != before.selectedTagID)
        filterChanged();
    // Last, so that a filter change has listed its new rows before an open preview follows.
    if (highlightMoved)
        model_.selectionDidChange();
}

void SpotlightHUDController::refresh() {
    std::vector<ClipboardItem> rows = model_.filteredItems();
    progress_ = store_.searchProgress();
    model_.update([&rows](SpotlightHUDState& s) { s.displayedItems = std::move(rows); });
}

bool SpotlightHUDController::listIsComing() const {
    return searchPending_ || storeCheckPending_ || store_.isSearchingApart() ||
           store_.landedPages() != landedPages_;
}

void SpotlightHUDController::viewAppeared() {
    if (appeared_)
        return;
    appeared_ = true;
    showingRefresh();
    // The search step runs once for the query the panel starts with.
    queryChanged();
}

void SpotlightHUDController::panelWillShow() {
    if (!appeared_)
        return;
    showingRefresh();
}

void SpotlightHUDController::showingRefresh() {
    refresh();
    model_.update([](SpotlightHUDState& s) {
        s.highlightDimmed = false;
        ++s.highlightTick;
    });
    // After the current update, once the field is on screen.
    std::weak_ptr<bool> alive = alive_;
    executor_.postMain([this, alive] {
        if (auto a = alive.lock(); a && *a)
            model_.update([](SpotlightHUDState& s) { s.isSearchFocused = true; });
    });
}

void SpotlightHUDController::queryChanged() {
    const std::uint64_t generation = ++searchGeneration_;
    model_.update([](SpotlightHUDState& s) {
        s.highlightDimmed = false;
        ++s.highlightTick;
    });
    const auto apply = [this] {
        searchPending_ = false;
        refresh();
        model_.update([](SpotlightHUDState& s) { s.selectedIndex = 0; });
        listTaken();
    };
    if (model_.state().searchQuery.empty()) {
        apply();
        return;
    }
    searchPending_ = true;
    std::weak_ptr<bool> alive = alive_;
    executor_.postMainAfter(searchDebounce, [this, alive, generation, apply] {
        // A newer keystroke started its own wait.
        if (auto a = alive.lock(); a && *a && generation == searchGeneration_)
            apply();
    });
}

void SpotlightHUDController::filterChanged() {
    if (model_.state().isEditing())
        model_.commitInlineEdit();
    refresh();
    model_.update([](SpotlightHUDState& s) { s.selectedIndex = 0; });
}

void SpotlightHUDController::storeChanged() {
    // The store announces its window before it has finished (a deleted row leaves the database
    // after the window), so the check follows on the next turn.
    if (storeCheckPending_)
        return;
    storeCheckPending_ = true;
    std::weak_ptr<bool> alive = alive_;
    executor_.postMain([this, alive] {
        if (auto a = alive.lock(); a && *a) {
            storeCheckPending_ = false;
            storeSettled();
        }
    });
}

void SpotlightHUDController::storeSettled() {
    const bool itemsChanged = store_.items.get() != items_;
    const bool foldersChanged = store_.folders.get() != folders_;
    // A search page read apart has landed in the list shown.
    const bool pageLanded = store_.landedPages() != landedPages_;
    // A search given up changes no row, only what an empty list says.
    const bool searchEnded = store_.searchProgress() != progress_;
    items_ = store_.items.get();
    folders_ = store_.folders.get();
    landedPages_ = store_.landedPages();
    // A change of rows outside the window (a search's row deleted, starred or edited) leaves the
    // window as it was, but not the search's list: the list shown follows the store's.
    const bool listChanged =
        !searchPending_ && model_.filteredItems() != model_.state().displayedItems;
    if (itemsChanged || foldersChanged || pageLanded || listChanged || searchEnded) {
        refresh();
        if (itemsChanged || listChanged)
            model_.update([this](SpotlightHUDState& s) {
                const int count = static_cast<int>(s.displayedItems.size());
                if (s.selectedIndex >= count)
                    s.selectedIndex = count > 0 ? count - 1 : 0;
                s.staging.retainExisting(
                    [this](const Uuid& id) { return store_.item(id).has_value(); });
            });
    }
    listTaken();
}

void SpotlightHUDController::restartDimming() {
    const std::uint64_t generation = ++dimGeneration_;
    std::weak_ptr<bool> alive = alive_;
    executor_.postMainAfter(highlightDimDelay, [this, alive, generation] {
        if (auto a = alive.lock(); a && *a && generation == dimGeneration_)
            model_.update([](SpotlightHUDState& s) { s.highlightDimmed = true; });
    });
}

} // namespace tandle
