// The side dock's state, its shown list and paging, selection and staging, and activation.
#include "tandle/dock/SidePanelModel.h"

#include "core/store/HistoryStore.h"
#include "core/support/Executor.h"

#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/presentation/Staging.h"
#include <algorithm>

namespace tandle {

SidePanelModel::SidePanelModel(HistoryStore& store, UserDefaults& defaults, Executor& executor,
                               ItemActions& actions, Select onSelect, Dismiss onDismiss,
                               SidePanelServices services)
    : store_(store), defaults_(defaults), executor_(executor), actions_(actions),
      onSelect_(std::move(onSelect)), onDismiss_(std::move(onDismiss)),
      services_(std::move(services)), paging_(
                                          executor, [this] { loadOlderPage(); }, pagingThreshold) {
    foldersChanged_ = store_.folders.changed.connect([this](const auto&) { dropVanishedTag(); });
}

void SidePanelModel::update(const std::function<void(SidePanelState&)>& change) {
    const SidePanelState before = state_;
    change(state_);
    changed(before);
}

QString SidePanelModel::appTheme() const {
    return defaults_.string(QStringLiteral("appTheme"), QStringLiteral("tandleCream"));
}

bool SidePanelModel::showTimestamps() const {
    return defaults_.boolean(QStringLiteral("showTimestamps"), true);
}

QString SidePanelModel::edge() const {
    return defaults_.string(QStringLiteral("sidePanelEdge"), QStringLiteral("right"));
}

bool SidePanelModel::isPinned() const {
    return defaults_.boolean(QStringLiteral("sidePanelPinned"), false);
}

std::vector<ClipboardItem> SidePanelModel::displayedItems() const {
    // The tag filters only while the Tags category is chosen; no folder, no source filter.
    const std::optional<Uuid> tag =
        state_.selectedCategory == ItemCategory::tags ? state_.selectedTagID : std::nullopt;
    return store_.filtered(state_.searchQuery, state_.selectedCategory, std::nullopt, tag,
                           std::nullopt);
}

bool SidePanelModel::loadMoreIfNeeded(int index) {
    return paging_.rowCameIntoView(index, static_cast<int>(displayedItems().size()));
}

void SidePanelModel::loadOlderPage() {
    // The filter of this moment: a page asked for under a query typed over since would put the
    // store back on that query and drop the search under way for the new one.
    const std::optional<Uuid> tag =
        state_.selectedCategory == ItemCategory::tags ? state_.selectedTagID : std::nullopt;
    store_.loadMore(state_.searchQuery, state_.selectedCategory, std::nullopt, tag, std::nullopt);
}

void SidePanelModel::moveSelection(int delta, bool extend) {
    const std::vector<ClipboardItem> rows = displayedItems();
    const int count = static_cast<int>(rows.size());
    int target = state_.selectedIndex + delta;
    // A search typed after moving down the list can leave the selection past its end, with no
    // row marked: from there the arrows enter the list at its edge in their direction, where a
    // step from the old place would never reach a row.
    if (count > 0 && (state_.selectedIndex < 0 || state_.selectedIndex >= count))
        target = delta > 0 ? 0 : count - 1;
    if (count == 0 || target < 0 || target >= count)
        return;
    update([&](SidePanelState& s) {
        if (!extend) {
            s.rangeAnchorID.reset();
            s.selectedIndex = target;
            return;
        }
        s.isSelecting = true;
        const std::optional<int> anchor =
            s.rangeAnchorID ? rowIndex(rows, *s.rangeAnchorID) : std::nullopt;
        int from = anchor.value_or(s.selectedIndex);
        if (!anchor) {
            // The list may have shrunk under the selection: without a row there the range
            // starts at the target itself.
            if (from < 0 || from >= count)
                from = target;
            s.rangeAnchorID = rows[static_cast<std::size_t>(from)].id;
        }
        s.stackSelection.clear();
        for (int i = std::min(from, target); i <= std::max(from, target); ++i)
            s.stackSelection.push_back(rows[static_cast<std::size_t>(i)].id);
        s.selectedIndex = target;
    });
}

void SidePanelModel::selectRange(int from, int to) {
    const std::vector<ClipboardItem> rows = displayedItems();
    const int count = static_cast<int>(rows.size());
    if (from < 0 || to < 0 || from >= count || to >= count)
        return;
    update([&](SidePanelState& s) {
        s.stackSelection.clear();
        for (int i = std::min(from, to); i <= std::max(from, to); ++i)
            s.stackSelection.push_back(rows[static_cast<std::size_t>(i)].id);
    });
}

void SidePanelModel::toggleStaged(const Uuid& id) {
    update([&id](SidePanelState& s) {
        auto it = std::find(s.stackSelection.begin(), s.stackSelection.end(), id);
        if (it == s.stackSelection.end()) {
            s.stackSelection.push_back(id);
            return;
        }
        s.stackSelection.erase(it);
        if (s.stackSelection.empty())
            s.isSelecting = false;
    });
}

void SidePanelModel::selectAllDisplayed() {
    const std::vector<ClipboardItem> rows = displayedItems();
    update([&rows](SidePanelState& s) {
        for (const ClipboardItem& item : rows) {
            if (!s.isStaged(item.id))
                s.stackSelection.push_back(item.id);
        }
    });
}

void SidePanelModel::cycleCategory(bool forward) {
    const int count = static_cast<int>(allItemCategories.size());
    int position = 0;
    for (int i = 0; i < count; ++i) {
        if (allItemCategories[static_cast<std::size_t>(i)] == state_.selectedCategory)
            position = i;
    }
    const int next = (position + (forward ? 1 : -1) + count) % count;
    update([next](SidePanelState& s) {
        s.selectedCategory = allItemCategories[static_cast<std::size_t>(next)];
        s.selectedIndex = 0;
    });
}

void SidePanelModel::leaveSelection() {
    update([](SidePanelState& s) {
        s.isSelecting = false;
        s.stackSelection.clear();
    });
}

void SidePanelModel::setQuery(const QString& text) {
    const std::string query = text.toStdString();
    if (query == state_.searchQuery)
        return;
    const std::optional<ClipboardItem> chosen = selectedItem();
    update([&](SidePanelState& s) {
        s.searchQuery = query;
        // Typing keeps the position, unless it left the chosen row out (the first row is
        // chosen then) or the position out (the chosen row is followed): Return always finds a
        // row drawn as chosen.
        const std::vector<ClipboardItem> rows = displayedItems();
        const std::optional<int> kept = chosen ? rowIndex(rows, chosen->id) : std::nullopt;
        if (chosen && !kept)
            s.selectedIndex = 0;
        else if (!s.isSelectedValid(static_cast<int>(rows.size())))
            s.selectedIndex = kept.value_or(0);
    });
}

void SidePanelModel::handleHover(bool entered, const Uuid& id) {
    if (entered) {
        if (state_.hoveredID != id)
            update([&id](SidePanelState& s) { s.hoveredID = id; });
    } else if (state_.hoveredID == id) {
        // A later enter of the next cell is never undone by this cell's exit.
        update([](SidePanelState& s) { s.hoveredID.reset(); });
    }
}

void SidePanelModel::handleTap(int index, const ClipboardItem& item) {
    update([index](SidePanelState& s) { s.selectedIndex = index; });
    if (state_.isSelecting)
        toggleStaged(item.id);
    else
        choose(item);
}

void SidePanelModel::choose(const ClipboardItem& item) const {
    if (onSelect_)
        onSelect_(item);
}

void SidePanelModel::copy(const ClipboardItem& item) const {
    actions_.copy(item, true);
}

void SidePanelModel::preview(const ClipboardItem& item) const {
    // The preview's copy button chooses the item it shows, as Return would.
    Select select = onSelect_;
    actions_.togglePreview(item, [select](const ClipboardItem& shown) {
        if (select)
            select(shown);
    });
}

void SidePanelModel::dismiss() const {
    if (onDismiss_)
        onDismiss_();
}

void SidePanelModel::toggleFavorite(const ClipboardItem& item) {
    store_.toggleFavorite(item);
}

void SidePanelModel::deleteItem(const ClipboardItem& item) {
    // The trash button asks nothing: the item and its stored picture go at once.
    store_.deleteItem(item);
}

std::optional<ClipboardItem> SidePanelModel::selectedItem() const {
    const std::vector<ClipboardItem> rows = displayedItems();
    if (!state_.isSelectedValid(static_cast<int>(rows.size())))
        return std::nullopt;
    return rows[static_cast<std::size_t>(state_.selectedIndex)];
}

bool SidePanelModel::handleKey(const KeyChord& chord, SidePanelKeyTarget target) {
    const int count = static_cast<int>(displayedItems().size());
    const SidePanelKeyResult result =
        sidePanelKeyResult(state_, count, isBottomEdge(), target, chord);
    if (result.handled)
        perform(result);
    return result.handled;
}

void SidePanelModel::perform(const SidePanelKeyResult& command) {
    using Action = SidePanelKeyAction;
    switch (command.action) {
    case Action::none:
        return;
    case Action::moveSelection:
        moveSelection(command.step, command.extend);
        return;
    case Action::cycleCategory:
        cycleCategory(command.forward);
        return;
    case Action::clearQuery:
        update([](SidePanelState& s) { s.searchQuery.clear(); });
        return;
    case Action::leaveSelection:
        leaveSelection();
        return;
    case Action::dismiss:
        dismiss();
        return;
    case Action::openSettings:
        if (services_.openSettings)
            services_.openSettings();
        return;
    case Action::selectAllDisplayed:
        selectAllDisplayed();
        return;
    case Action::chooseListed: {
        const std::vector<ClipboardItem> rows = displayedItems();
        if (command.listIndex >= 0 && command.listIndex < static_cast<int>(rows.size()))
            choose(rows[static_cast<std::size_t>(command.listIndex)]);
        return;
    }
    default:
        break;
    }
    const std::optional<ClipboardItem> item = selectedItem();
    if (!item)
        return;
    switch (command.action) {
    case Action::chooseSelected:
        choose(*item);
        break;
    case Action::toggleStagedSelected:
        toggleStaged(item->id);
        break;
    case Action::previewSelected:
        preview(*item);
        break;
    case Action::copySelected:
        copy(*item);
        break;
    default:
        break;
    }
}

void SidePanelModel::requestSearchFocus() {
    std::weak_ptr<bool> alive = alive_;
    executor_.postMain([this, alive] {
        if (alive.lock())
            update([](SidePanelState& s) { s.isSearchFocused = true; });
    });
}

void SidePanelModel::setSearchFocused(bool focused) {
    if (state_.isSearchFocused != focused)
        update([focused](SidePanelState& s) { s.isSearchFocused = focused; });
}

} // namespace tandle
