/*
 * Switches picking mode and carries out commands on the picks as a whole. Merging takes only the
 * shown picks, while deletion resolves them through the store. Both leave picking mode only when
 * their work is done, so an empty set or a declined confirmation keeps the mode and the picks.
 */
#include "core/paste/PasteStack.h"
#include "core/store/HistoryStore.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/presentation/StagedDelete.h"

namespace tandle {

void PopoverModel::togglePicking() {
    if (state_.isSelecting)
        endPicking();
    else
        update([](PopoverState& s) { s.isSelecting = true; });
}

void PopoverModel::pasteAllPicked() {
    const std::vector<ClipboardItem> items = pickedItems();
    if (items.empty())
        return;
    // The panel waits, marked, while large texts are read and joined; once written, it goes.
    actions_.copyMerged(items, pasteAllDelimiter(), [this] {
        // Waits for the callback, so the picks stay in place until the merged copy has been
        // written.
        endPicking();
        actions_.panels().hidePanels(true);
    });
}

void PopoverModel::cancelPasteStack() {
    pasteStack_.cancel();
    if (services_.hidePasteStackHUD)
        services_.hidePasteStackHUD();
}

void PopoverModel::deleteChecked() {
    const std::vector<ClipboardItem> items =
        state_.staging.resolve([this](const Uuid& id) { return store_.item(id); });
    // The empty check comes first, so the user is never asked about deleting 0 items.
    if (items.empty() || !confirmDeleteChecked(static_cast<int>(items.size())))
        return;
    // Iterates over a local copy; the store's notices reach the picks only on a later turn.
    for (const ClipboardItem& item : items)
        store_.deleteItem(item);
    endPicking();
}

bool PopoverModel::confirmDeleteChecked(int count) {
    // Return cancels: deleting takes a deliberate click.
    return confirmStagedDelete(actions_.dialogs(), defaults_, count, StagedDeleteDefault::cancel);
}

} // namespace tandle
