#pragma once

#include "core/paste/PasteDelimiter.h"
#include "core/store/SearchProgress.h"
#include "core/support/Signal.h"
#include "core/text/DirectAction.h"
#include "tandle/presentation/KeyChord.h"
#include "tandle/presentation/MenuEntry.h"
#include "tandle/spotlight/SpotlightHUDState.h"
#include "tandle/spotlight/SpotlightKeyMap.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tandle {

class HistoryStore;
class ItemActions;
class PasteStack;
class UserDefaults;

// What the spotlight panel asks of the shell beyond the item actions; each may be left empty.
struct SpotlightHUDServices {
    std::function<void()> showPasteStackHUD;
    std::function<void()> openSettings;
    // A short message to the user, for an action refused.
    std::function<void(const QString&)> notify;
};

// The spotlight panel's state and the actions every part of the panel calls: picking, paste
// stacks, merged copies, deleting, inline editing, annotating, the shared menus and the key
// map's commands. `onSelect` pastes an item and `onDismiss` hides the panel (the shell's
// closures). The change handlers live in SpotlightHUDController. Main thread only.
class SpotlightHUDModel {
public:
    using Select = std::function<void(const ClipboardItem&)>;
    using Dismiss = std::function<void()>;

    SpotlightHUDModel(HistoryStore& store, PasteStack& pasteStack, UserDefaults& defaults,
                      ItemActions& actions, Select onSelect, Dismiss onDismiss,
                      SpotlightHUDServices services = {});
    SpotlightHUDModel(const SpotlightHUDModel&) = delete;
    SpotlightHUDModel& operator=(const SpotlightHUDModel&) = delete;

    const SpotlightHUDState& state() const { return state_; }
    // Every change goes through here; `changed` then gets the state as it was before.
    void update(const std::function<void(SpotlightHUDState&)>& change);
    Signal<const SpotlightHUDState&> changed;

    HistoryStore& store() { return store_; }

    // Persisted settings, read on each use.
    QString appTheme() const;
    bool showTimestamps() const;
    bool deleteFileOnDelete() const;
    QString menuBarIconStyle() const;
    QString pasteAllDelimiterRaw() const;
    PasteDelimiter pasteAllDelimiter() const;
    void setPasteAllDelimiter(PasteDelimiter delimiter);

    // Queries.
    std::vector<ClipboardItem> filteredItems() const;
    // Whether the store still reads the list's page apart (an empty list is no answer yet) or
    // gave it up.
    SearchProgress searchProgress() const;
    std::optional<ClipboardItem> selectedItem() const { return state_.selectedItem(); }
    // The picks in pick order, vanished ones skipped.
    std::vector<ClipboardItem> pickedItems() const;

    // Picking.
    void togglePick(const Uuid& id);
    void pickRange(const Uuid& target);
    void pickAll();
    void clearPicks();
    // The picks become the listed rows between the two indexes, top to bottom.
    void pickIndexRange(int first, int second);

    // Using the picks.
    void startPasteStack(bool looping);
    void pasteAllPicked();
    void deleteItem(const ClipboardItem& item);
    void confirmDeleteChecked();

    // Inline editing.
    void beginInlineEdit(const ClipboardItem& item);
    void commitInlineEdit();
    void cancelInlineEdit();

    void annotateImage(const ClipboardItem& item);
    void performDirectAction(const DirectAction& action);
    // "Clean Plain Text", "Change Case" ▸, the JSON and URL entries; each rewrites the stored text.
    MenuEntries transformMenu(const ClipboardItem& item);
    // One entry per tag, checked for the item's own; "Remove Tag" when it has one.
    MenuEntries tagMenu(const ClipboardItem& item);

    // The key map's commands.
    bool handleKey(const KeyChord& chord);
    void perform(const SpotlightKeyResult& command);
    void moveSelection(int step, bool extend);
    void cycleCategory(bool forward);
    void selectCycledCategory(int index);
    void togglePreview(const ClipboardItem& item);

    // The header, chips and list (SpotlightListActions.cpp).
    void clearSearch();
    void openSettings();
    void selectCategory(ItemCategory category);
    void clearTagFilter();
    void toggleTagFilter(const Uuid& tagID);
    // Stored items under Tags with that tag, or with any tag when none is given.
    std::optional<std::int64_t> tagCount(const std::optional<Uuid>& tagID);
    // A click on the listed row: Shift picks a range, Ctrl (or any pick) toggles the pick; else
    // the row is highlighted and a second click pastes it.
    struct RowClick {
        bool shift = false;
        bool command = false;
        int clickCount = 1;
    };
    void handleRowClick(int index, RowClick click);
    void setHoveredRow(const std::optional<Uuid>& id, bool entered);
    // The next page of older rows under the panel's filter, the highlight kept.
    void loadMore();
    // After every change of the highlighted row: an open edit of another row is saved, and an
    // open preview
    // follows the row (or closes and drops an item whose file has vanished).
    void selectionDidChange();
    // Whether the item's file or stored picture has vanished (cached for a few seconds).
    bool isMissingOnDisk(const ClipboardItem& item);
    // Quick Look from the row's menu: shown (never toggled off), the panel staying open.
    void showPreview(const ClipboardItem& item);
    // The row's context menu, built afresh for the item.
    MenuEntries rowContextMenu(const ClipboardItem& item);

    // The preview pane (SpotlightPreviewActions.cpp).
    // Copies with the toast and shows the checkmark; `clearCopied` later takes it down unless
    // another item's copy replaced it.
    void copyFromPreview(const ClipboardItem& item);
    void clearCopied(const Uuid& id);
    // An open edit is saved first; then the highlighted row (or this item) is pasted.
    void pasteFromPreview(const ClipboardItem& item);
    void toggleFavorite(const ClipboardItem& item);
    void setEditingText(std::string text);
    // "Reveal in Finder" of the file box: shows an existing file in the file manager (the panel
    // stays open); a vanished file's entry is removed from the history instead.
    void revealOrRemoveFile(const ClipboardItem& item);
    // The header's "More actions" menu, built afresh for the item.
    MenuEntries moreActionsMenu(const ClipboardItem& item);

private:
    void clampSelectedIndex(SpotlightHUDState& s) const;
    void notify(const QString& message) const;

    HistoryStore& store_;
    PasteStack& pasteStack_;
    UserDefaults& defaults_;
    ItemActions& actions_;
    Select onSelect_;
    Dismiss onDismiss_;
    SpotlightHUDServices services_;
    SpotlightHUDState state_;
    bool selectionChanging_ = false;
    // Held weakly by an edit waiting for a large text read in the background.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace tandle
