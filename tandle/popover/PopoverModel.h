#pragma once

#include "core/paste/PasteDelimiter.h"
#include "core/support/Signal.h"
#include "tandle/popover/PopoverKeyCoordinator.h"
#include "tandle/popover/PopoverState.h"
#include "tandle/popover/SearchFieldKeys.h"
#include "tandle/presentation/Paging.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tandle {

class Executor;
class HistoryStore;
class ItemActions;
class PasteStack;
class UserDefaults;

// What the popover asks of the shell beyond the item actions.
struct PopoverServices {
    // The missing-file prune that runs each time a panel becomes key.
    std::function<void()> startMissingFilePrune;
    // The paste-stack heads-up panel.
    std::function<void()> showPasteStackHUD;
    std::function<void()> hidePasteStackHUD;
    // The popover's own panel, beside which its preview opens; none centres the preview.
    std::function<QWidget*()> previewPanel;
};

// The default presentation's state and data flow, its keyboard map and its list commands, on
// the real history store; the widgets only draw it and forward events. Main thread only.
class PopoverModel {
public:
    static constexpr double highlightDimDelay = 3.0;

    PopoverModel(HistoryStore& store, PasteStack& pasteStack, UserDefaults& defaults,
                 Executor& executor, ItemActions& actions, PopoverServices services = {});
    ~PopoverModel();
    PopoverModel(const PopoverModel&) = delete;
    PopoverModel& operator=(const PopoverModel&) = delete;

    const PopoverState& state() const { return state_; }
    // Every change goes through here, so the handlers that follow a field run once afterwards.
    void update(const std::function<void(PopoverState&)>& change);
    // After every change of the state, and on the turn after a change of the history.
    Signal<> changed;

    // The rows: the store's filtered list, and that list without the row being dragged out.
    std::vector<ClipboardItem> filteredItems() const;
    std::vector<ClipboardItem> displayItems() const;
    // The hovered shown row, else the highlighted one, else the first; none for an empty list.
    std::optional<ClipboardItem> targetItem() const;
    std::vector<ClipboardItem> pickedItems() const;

    // Persisted settings, read on each use.
    bool pasteStackLoops() const;
    PasteDelimiter pasteAllDelimiter() const;
    bool deleteFileOnDelete() const;

    // Lifecycle (the view's appearance, the panel's key status, the paste stack's notice).
    void viewAppeared();
    void panelBecameKey(PanelKeyHandler& panelOnKeyDown);
    void panelResignedKey();
    void refreshStackState();
    const std::shared_ptr<PopoverKeyCoordinator>& keyCoordinator() const { return coordinator_; }
    void installKeyHandler(PanelKeyHandler& panelOnKeyDown);

    // Paging: a row at `index` of the shown rows came into view.
    void loadMoreIfNeeded(int index);
    void loadOlderPage();

    // Keys after the panel's hook: the hidden shortcuts, the search field's own keys when it has
    // the focus, then Escape and the move commands. False leaves the key to the text editing.
    bool handleKeyAfterPanel(const KeyChord& chord);
    // The whole road, the panel's hook first; for callers without a panel.
    bool handleKey(const KeyChord& chord);
    bool handleShortcut(const KeyChord& chord);
    bool handleSearchFieldKey(const KeyChord& chord);
    SearchFieldCallbacks searchFieldCallbacks(bool shift);

    // The key map's commands.
    void focusSearch();
    void cycleCategoryByKey(bool forward);
    void toggleFavoriteOfTarget();
    void openURLOfTarget();
    void toggleTransformOfTarget();
    void editTarget();
    void closePreview();
    void stageHighlighted(bool range);
    void togglePasteStackLoops();
    void checkEveryItem();
    void handleEscape();

    // The list commands.
    void moveSelection(MoveDirection direction, bool shift);
    void submit();
    void quickCopy(int index);
    void togglePreviewOfTarget();
    // The preview on the item, beside the popover's panel; copying from it chooses its item.
    void togglePreview(const ClipboardItem& item);
    void deleteTarget();

    // Picking.
    void handleRowClick(const ClipboardItem& item, bool command, bool shift);
    void togglePick(const ClipboardItem& item);
    void pickRange(const ClipboardItem& clicked);
    void setPickRange(int from, int to);
    void endPicking();
    void togglePicking();
    void startPasteStack();
    // Copies the shown picks as one text (or files) joined with the chosen delimiter.
    void pasteAllPicked();
    void cancelPasteStack();
    // Deletes the picks after confirmation; their screenshot files stay on disk.
    void deleteChecked();
    bool confirmDeleteChecked(int count);
    // Saves the note being written (a blank one is dropped) and closes the composer.
    void commitNote();

private:
    void settle(const PopoverState& before);
    void bumpHighlight(PopoverState& s);
    void mirrorStack(PopoverState& s) const;
    // The index of the highlighted shown row, else 0; none for no rows.
    std::optional<int> highlightedOrFirst(const std::vector<ClipboardItem>& rows) const;
    void displayedIDsChanged();
    void historyIDsChanged();
    void tagsChanged();
    void scheduleDimming();
    void wireKeyCoordinator();
    void storeChanged();

    HistoryStore& store_;
    PasteStack& pasteStack_;
    UserDefaults& defaults_;
    Executor& executor_;
    ItemActions& actions_;
    PopoverServices services_;
    PopoverState state_;
    std::shared_ptr<PopoverKeyCoordinator> coordinator_ = std::make_shared<PopoverKeyCoordinator>();
    PagingPolicy paging_;
    bool appeared_ = false;
    bool storeCheckPending_ = false;
    std::vector<Uuid> shownIDs_;
    std::vector<Uuid> historyIDs_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Connection storeChanged_;
};

} // namespace tandle
