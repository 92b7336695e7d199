#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "tandle/presentation/MenuEntry.h"

#include <optional>
#include <vector>

namespace tandle {

class Dialogs;
class HistoryStore;
class PopoverModel;

// Gives the item the tag, or takes it away when the item has it already.
void toggleTag(HistoryStore& store, const ClipboardItem& item, const Uuid& tagID);
void removeTag(HistoryStore& store, const ClipboardItem& item);
// "Rename “Work”…" and "Delete “Work”".
QString renameTagTitle(const CustomTag& tag);
QString deleteTagTitle(const CustomTag& tag);

// The popover's tag prompts and menus over its store; every change goes through the store.
class PopoverTags {
public:
    PopoverTags(PopoverModel& model, HistoryStore& store, Dialogs& dialogs);

    // Asks for a name and creates the tag, then gives it to the item, or to the items (and ends
    // picking), or with neither selects it as the filter. A name already taken reuses that tag.
    void promptNewTag(const std::optional<ClipboardItem>& item = std::nullopt,
                      const std::optional<std::vector<ClipboardItem>>& items = std::nullopt);
    void promptRenameTag(const CustomTag& tag);
    void confirmDeleteTag(const CustomTag& tag);
    // A popover row dropped on a tag chip gets that tag.
    bool dropOnTag(const Uuid& tagID);

    MenuEntries tagsTabMenu();
    MenuEntries tagSelectedItemsMenu();
    MenuEntries rowTagSubmenu(const ClipboardItem& item);
    // A chip's context menu: rename, then delete.
    MenuEntries tagChipMenu(const CustomTag& tag);

private:
    std::vector<ClipboardItem> pickedFromStore();
    void selectTag(const std::optional<Uuid>& tagID);

    PopoverModel& model_;
    HistoryStore& store_;
    Dialogs& dialogs_;
};

} // namespace tandle
