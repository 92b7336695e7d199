#include "core/paste/PasteStack.h"
#include "core/store/HistoryStore.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/presentation/ItemActions.h"

namespace tandle {

namespace {

const QString suppressStagedDeleteKey = QStringLiteral("suppressStagedDeleteAlert");

} // namespace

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
    actions_.copyMerged(items, pasteAllDelimiter());
    endPicking();
    actions_.panels().hidePanels(true);
}

void PopoverModel::cancelPasteStack() {
    pasteStack_.cancel();
    if (services_.hidePasteStackHUD)
        services_.hidePasteStackHUD();
}

void PopoverModel::deleteChecked() {
    const std::vector<ClipboardItem> items =
        state_.staging.resolve([this](const Uuid& id) { return store_.item(id); });
    if (items.empty() || !confirmDeleteChecked(static_cast<int>(items.size())))
        return;
    for (const ClipboardItem& item : items)
        store_.deleteItem(item);
    endPicking();
}

bool PopoverModel::confirmDeleteChecked(int count) {
    if (defaults_.boolean(suppressStagedDeleteKey, false))
        return true;
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = count == 1 ? QStringLiteral("Delete the checked item?")
                               : QStringLiteral("Delete %1 checked items?").arg(count);
    alert.informativeText = QStringLiteral(
        "They're removed from tandle's history. This can't be undone. Screenshot files on disk "
        "are left where they are.");
    // Return cancels: deleting takes a deliberate click.
    alert.buttons = {{QStringLiteral("Delete"), true, false},
                     {QStringLiteral("Cancel"), false, true}};
    alert.suppressionTitle = QStringLiteral("Do not ask again");
    const AlertAnswer answer = actions_.dialogs().run(alert);
    if (answer.suppressed)
        defaults_.set(suppressStagedDeleteKey, true);
    return answer.button == 0;
}

} // namespace tandle
