/*
 * Turns one clipboard item into menu entries whose actions call the model. The tag submenu is
 * built together with the row menu, so labels, check marks and the choice of entries reflect the
 * item as passed in. The actions keep their own copies of the item, tag id or direct action but
 * hold the model by reference, so it must outlive the entries.
 */
#include "tandle/dock/SidePanelRowMenu.h"

#include "core/store/HistoryStore.h"
#include "core/text/ItemDetection.h"
#include "tandle/dock/SidePanelModel.h"

namespace tandle {

MenuEntries sidePanelTagSubmenu(const ClipboardItem& item, SidePanelModel& model) {
    MenuEntries entries;
    for (const CustomTag& tag : model.store().folders.get()) {
        // An untagged item's empty folderID equals no id, so nothing is checked.
        const bool own = item.folderID == tag.id;
        MenuEntry entry = MenuEntry::item(
            QString::fromStdString(tag.name), own ? QStringLiteral("checkmark") : QString(),
            [&model, item, id = tag.id, own] {
                // For an item in tag A, choosing A passes nullopt and choosing B passes B's id.
                model.setTag(item, own ? std::nullopt : std::optional<Uuid>(id));
            });
        entry.checked = own;
        entries.push_back(std::move(entry));
    }
    // Tests the item, not the loop's matches: a folderID that no listed tag has can still be
    // removed.
    if (item.folderID) {
        entries.push_back(MenuEntry::divider());
        entries.push_back(MenuEntry::item(QStringLiteral("Remove Tag"), QString(),
                                          [&model, item] { model.setTag(item, std::nullopt); }));
    }
    return entries;
}

MenuEntries sidePanelRowMenu(const ClipboardItem& item, SidePanelModel& model) {
    MenuEntries menu;
    menu.push_back(MenuEntry::item(QStringLiteral("Quick Look"), QString(),
                                   [&model, item] { model.preview(item); }));
    menu.push_back(MenuEntry::divider());
    menu.push_back(MenuEntry::item(item.isFavorite ? QStringLiteral("Unfavorite Item")
                                                   : QStringLiteral("Favorite Item"),
                                   QString(), [&model, item] { model.toggleFavorite(item); }));
    menu.push_back(
        MenuEntry::submenu(item.folderID ? QStringLiteral("Change Tag") : QStringLiteral("Add Tag"),
                           QStringLiteral("tag"), sidePanelTagSubmenu(item, model)));
    const std::vector<DirectAction> actions = directActions(item);
    // The divider comes with the actions, so an item without them doesn't get two dividers in a
    // row.
    if (!actions.empty()) {
        menu.push_back(MenuEntry::divider());
        for (const DirectAction& action : actions)
            menu.push_back(
                MenuEntry::item(QString::fromStdString(title(action)),
                                QString::fromUtf8(systemImageName(action).data(),
                                                  qsizetype(systemImageName(action).size())),
                                [&model, action] { model.performAction(action); }));
    }
    if (item.kind == ItemKind::image) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(QStringLiteral("Annotate Image…"),
                                       QStringLiteral("pencil.tip.crop.circle"),
                                       [&model, item] { model.annotate(item); }));
    }
    menu.push_back(MenuEntry::divider());
    MenuEntry remove = MenuEntry::item(QStringLiteral("Delete"), QString(),
                                       [&model, item] { model.deleteItem(item); });
    // Set before the move below, which hands the entry's contents to the menu.
    remove.destructive = true;
    menu.push_back(std::move(remove));
    return menu;
}

} // namespace tandle
