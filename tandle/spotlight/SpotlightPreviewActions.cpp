/*
 * Carries out what is done to an item from a preview: copying, pasting, favouring, revealing its
 * file and offering a menu of further actions. Display state changes through update, while history
 * changes go to the store or the actions object. Handlers in the menu hold their own copies of the
 * item or action, because they run after the call that built them has returned.
 */
#include "tandle/spotlight/SpotlightHUDModel.h"

#include "core/store/HistoryStore.h"
#include "core/text/ItemDetection.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/popover/RowContextMenu.h"
#include "tandle/popover/RowPresentation.h"
#include "tandle/presentation/ItemActions.h"

#include <filesystem>
#include <variant>

namespace tandle {

void SpotlightHUDModel::copyFromPreview(const ClipboardItem& item) {
    actions_.copy(item, true);
    // Marks the item as copied until clearCopied is called with the same id or another copy
    // replaces it.
    update([&item](SpotlightHUDState& s) { s.copiedItemID = item.id; });
}

void SpotlightHUDModel::clearCopied(const Uuid& id) {
    // Ignores an outdated request: if A is copied and then B, clearing A leaves B's mark in place.
    if (state_.copiedItemID == id)
        update([](SpotlightHUDState& s) { s.copiedItemID.reset(); });
}

void SpotlightHUDModel::pasteFromPreview(const ClipboardItem& item) {
    // The edit is committed before the selection is read, so the item handed on is looked up after
    // the commit.
    if (state_.isEditing())
        commitInlineEdit();
    // The current selection wins; the item passed in is used only when nothing is selected.
    const ClipboardItem chosen = selectedItem().value_or(item);
    if (onSelect_)
        onSelect_(chosen);
}

void SpotlightHUDModel::toggleFavorite(const ClipboardItem& item) {
    store_.toggleFavorite(item);
}

void SpotlightHUDModel::revealOrRemoveFile(const ClipboardItem& item) {
    // Items without a path are left alone, neither revealed nor deleted.
    if (!item.filePath)
        return;
    // Selects the overload of exists that does not throw on a file system error.
    std::error_code error;
    if (std::filesystem::exists(*item.filePath, error))
        actions_.directActions().perform(RevealInFinderAction{*item.filePath});
    else
        store_.deleteItem(item);
}

void SpotlightHUDModel::setEditingText(std::string text) {
    // Setting the same text again causes no state update.
    if (text != state_.editingText)
        update([&text](SpotlightHUDState& s) { s.editingText = std::move(text); });
}

MenuEntries SpotlightHUDModel::moreActionsMenu(const ClipboardItem& item) {
    MenuEntries menu;
    menu.push_back(MenuEntry::item(KeyGlyphs::linuxText(QStringLiteral("Quick Look (Space)")),
                                   QStringLiteral("eye"), [this, item] { showPreview(item); }));
    if (item.kind == ItemKind::text) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(KeyGlyphs::linuxText(QStringLiteral("Edit Text… (⌘E)")),
                                       QStringLiteral("pencil"),
                                       [this, item] { beginInlineEdit(item); }));
        menu.push_back(MenuEntry::submenu(QStringLiteral("Transform Text"),
                                          QStringLiteral("textformat"), transformMenu(item)));
    }
    menu.push_back(MenuEntry::divider());
    menu.push_back(MenuEntry::submenu(tagSubmenuTitle(item), QStringLiteral("tag"), tagMenu(item)));

    std::vector<DirectAction> actions;
    // Note creation is filtered out before the emptiness test below. If it was the only action,
    // the group is dropped along with its divider, and two dividers do not meet.
    for (const DirectAction& action : directActions(item))
        if (!std::holds_alternative<CreateNoteAction>(action))
            actions.push_back(action);
    if (!actions.empty())
        menu.push_back(MenuEntry::divider());
    for (const DirectAction& action : actions) {
        const auto chip = directActionChip(action);
        // The action is captured by value, since the local list ends with this method.
        menu.push_back(MenuEntry::item(chip.title, QString::fromUtf8(systemImageName(action)),
                                       [this, action] { performDirectAction(action); }));
    }
    if (item.kind == ItemKind::image) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(QStringLiteral("Annotate Image…"),
                                       QStringLiteral("pencil.tip.crop.circle"),
                                       [this, item] { annotateImage(item); }));
    }
    menu.push_back(MenuEntry::divider());
    MenuEntry remove = MenuEntry::item(QStringLiteral("Delete"), QStringLiteral("trash"),
                                       [this, item] { deleteItem(item); });
    // Set on a named entry first, because the entry is moved into the menu right after.
    remove.destructive = true;
    menu.push_back(std::move(remove));
    return menu;
}

} // namespace tandle
