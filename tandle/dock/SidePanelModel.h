#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Signal.h"
#include "core/text/DirectAction.h"
#include "tandle/dock/SidePanelKeyMap.h"
#include "tandle/dock/SidePanelState.h"
#include "tandle/presentation/Paging.h"

#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandle {

class Executor;
class HistoryStore;
class ItemActions;
class UserDefaults;

// What the dock asks of the shell beyond choosing and closing; may be left empty.
struct SidePanelServices {
    std::function<void()> openSettings;
    // Told after the header stored a new edge, so that the shell moves the panel.
    std::function<void()> edgeDidChange;
};

// The side dock's state and every operation its key map, list and rows call: the shown list
// and its paging, the selection and staging model, and activation. `onSelect` pastes an item
// (the shell keeps a pinned dock up) and `onDismiss` closes the dock. Main thread only.
class SidePanelModel {
public:
    using Select = std::function<void(const ClipboardItem&)>;
    using Dismiss = std::function<void()>;
    // Rows from the end of the shown list that ask the store for an older page.
    static constexpr int pagingThreshold = 5;

    SidePanelModel(HistoryStore& store, UserDefaults& defaults, Executor& executor,
                   ItemActions& actions, Select onSelect, Dismiss onDismiss,
                   SidePanelServices services = {});
    SidePanelModel(const SidePanelModel&) = delete;
    SidePanelModel& operator=(const SidePanelModel&) = delete;

    const SidePanelState& state() const { return state_; }
    // Every change goes through here; `changed` then gets the state as it was before.
    void update(const std::function<void(SidePanelState&)>& change);
    Signal<const SidePanelState&> changed;
    HistoryStore& store() { return store_; }

    // Settings, read on each use so that writes made elsewhere show on the next redraw.
    QString appTheme() const;
    bool showTimestamps() const;
    QString edge() const;
    bool isBottomEdge() const { return edge() == QLatin1String("bottom"); }
    bool isPinned() const;
    QString menuBarIconStyle() const;

    // The one list every region shows, filtered afresh on every read.
    std::vector<ClipboardItem> displayedItems() const;
    // A row or card at `index` came into view; near the end an older page is asked for on the
    // next main turn, with the filter of that turn. Returns whether it was asked for.
    bool loadMoreIfNeeded(int index);

    // Selection and staging.
    void moveSelection(int delta, bool extend);
    void selectRange(int from, int to);
    void toggleStaged(const Uuid& id);
    void selectAllDisplayed();
    void cycleCategory(bool forward);
    void leaveSelection();
    void setQuery(const QString& text);

    // The pointer over rows and cards.
    void handleHover(bool entered, const Uuid& id);
    void handleTap(int index, const ClipboardItem& item);

    // Activation.
    void choose(const ClipboardItem& item) const;
    void copy(const ClipboardItem& item) const;
    void preview(const ClipboardItem& item) const;
    void dismiss() const;
    void openSettings() const;
    void toggleFavorite(const ClipboardItem& item);
    void deleteItem(const ClipboardItem& item);

    // Returns whether the key was handled.
    bool handleKey(const KeyChord& chord, SidePanelKeyTarget target);
    void perform(const SidePanelKeyResult& command);

    // Filters (SidePanelModelFilters.cpp). Counts ignore the search text.
    std::optional<std::int64_t> categoryCount(ItemCategory category) const;
    std::optional<std::int64_t> allTagsCount() const;
    std::optional<std::int64_t> tagCount(const Uuid& tagID) const;
    void selectCategory(ItemCategory category);
    void selectAllTags();
    void toggleTagFilter(const Uuid& tagID);
    void clearSearch();

    // Header, footer and stack bar.
    void changeEdge(const QString& edge);
    void togglePinned();
    void toggleSelectionMode();
    void finishSelection();
    void setPasteStackLoops(bool loops);

    // Row menu and action line.
    void setTag(const ClipboardItem& item, const std::optional<Uuid>& tagID);
    void annotate(const ClipboardItem& item);
    void performAction(const DirectAction& action);
    bool isMissingOnDisk(const ClipboardItem& item) const;

    // The dock came on screen or is about to: the search field takes the keyboard on the next
    // main turn. Nothing else is reset.
    void requestSearchFocus();
    void setSearchFocused(bool focused);

private:
    std::optional<ClipboardItem> selectedItem() const;
    void loadOlderPage();
    // A chosen tag deleted elsewhere no longer filters.
    void dropVanishedTag();

    HistoryStore& store_;
    UserDefaults& defaults_;
    Executor& executor_;
    ItemActions& actions_;
    Select onSelect_;
    Dismiss onDismiss_;
    SidePanelServices services_;
    SidePanelState state_;
    PagingPolicy paging_;
    Connection foldersChanged_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle
