#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Signal.h"
#include "tandle/compact/InlineCaretState.h"
#include "tandle/presentation/KeyChord.h"
#include "tandle/presentation/MenuEntry.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tandle {

class Executor;
class HistoryStore;
class ItemActions;
class PasteStack;
class UserDefaults;

// What the compact list asks of the shell beyond the item actions; each may be left empty.
struct InlineCaretServices {
    std::function<void()> showPasteStackHUD;
    std::function<void()> openSettings;
    // Reads the clipboard's plain text without blocking; `done` gets none when it holds none.
    std::function<void(std::function<void(const std::optional<QString>&)>)> readClipboardText;
    // Writes a plain text past the monitor, which records it as an outside copy.
    std::function<void(const QString&)> writeClipboardText;
};

// The compact list panel's state and every operation its key map, rows and footer call:
// the derived list and its paging, the highlight and the preview that follows it, choosing,
// copying, starring, deleting, editing, annotating, staging and the paste stacks. `onSelect`
// pastes an item and `onDismiss` hides the panels (the shell's closures). Main thread only.
class InlineCaretModel {
public:
    using Select = std::function<void(const ClipboardItem&)>;
    using Dismiss = std::function<void()>;

    // Characters of a clipboard text that ⌘V puts into the query at most.
    static constexpr int pastedQueryLimit = 4096;

    InlineCaretModel(HistoryStore& store, PasteStack& pasteStack, UserDefaults& defaults,
                     Executor& executor, ItemActions& actions, Select onSelect, Dismiss onDismiss,
                     InlineCaretServices services = {});
    ~InlineCaretModel();
    InlineCaretModel(const InlineCaretModel&) = delete;
    InlineCaretModel& operator=(const InlineCaretModel&) = delete;

    const InlineCaretState& state() const { return state_; }
    // Every change goes through here; `changed` then gets the state as it was before. A new
    // highlighted index shows its item in an open preview.
    void update(const std::function<void(InlineCaretState&)>& change);
    Signal<const InlineCaretState&> changed;

    HistoryStore& store() { return store_; }
    QString appTheme() const;

    // The listed rows, derived afresh from the query, the category and the store on each read.
    std::vector<ClipboardItem> filteredItems() const;
    std::optional<ClipboardItem> highlightedItem() const;
    // The row at `index` came into view: the last asks for older rows, the first for newer, on
    // a later turn of the main queue.
    void loadMoreIfNeeded(int index);
    // Every showing starts on the newest row of the whole history with nothing staged.
    void resetForShow();

    // Choosing, moving, the highlighted item (InlineCaretActions.cpp).
    void confirm();
    void moveSelection(int delta, bool extending);
    void jumpTop(bool shiftHeld);
    void jumpBottom(bool shiftHeld);
    void quickSelect(int index);
    void quickLook();
    void toggleFavorite();
    void copyItem();
    void deleteItem();
    void cycleCategory(bool forward);
    void annotateImage(const ClipboardItem& item);
    void editText(const ClipboardItem& item);
    // A click on a row with the held modifiers (KeyChord's flags).
    void handleRowTap(const ClipboardItem& item, unsigned modifiers);
    // The header's buttons.
    void clearCategory();
    void clearQuery();
    void openSettings();

    // Staging (InlineCaretStaging.cpp).
    void togglePick(const ClipboardItem& item);
    void selectRange(int from, int to);
    void extendStaged(const ClipboardItem& item);
    void toggleSelection();
    void selectAll();
    void clearStaged();
    void pasteAllStaged();
    void startPasteStack(bool looping);
    void deleteStaged();
    std::vector<ClipboardItem> stagedItems() const;

    // The key map (InlineKeyHandler.cpp): true when the key is consumed. `text` is what the key
    // types (Shift applied).
    bool handleKey(const KeyChord& chord, const QString& text);
    // What ⌘V adds to the query from a clipboard text: at most pastedQueryLimit characters,
    // line breaks as spaces, trimmed.
    static QString pastedQueryText(const QString& clipboard);

    // The row's context menu (InlineRowMenu.cpp).
    MenuEntries rowMenu(const ClipboardItem& item);

private:
    void followSelection(int index);
    void pasteIntoQuery(const std::optional<QString>& text);
    void setQuery(std::string query);
    bool handleCommandKey(const KeyChord& chord);
    bool handleEditingKey(const KeyChord& chord, const QString& text);
    void escape();
    void promptNewTag(const ClipboardItem& item);
    void confirmClearSource(const ClipboardItem& item);

    HistoryStore& store_;
    PasteStack& pasteStack_;
    UserDefaults& defaults_;
    Executor& executor_;
    ItemActions& actions_;
    Select onSelect_;
    Dismiss onDismiss_;
    InlineCaretServices services_;
    InlineCaretState state_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tandle
