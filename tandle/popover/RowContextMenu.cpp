/*
 * Builds a history row's two menus, the context menu and the ellipsis menu, as lists of MenuEntry
 * values read from the item at that moment. Both are put together from the same small builders, so
 * a shared entry has the same title, symbol and key in each. The callbacks hold what they need by
 * value, usually a copy of the item, and HistoryRowActions by reference, so that object must
 * outlive the menus. Building a menu leaves the item as it is; changes come only when a callback
 * runs.
 */
#include "tandle/popover/RowContextMenu.h"

#include "core/text/ItemDetection.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/RowPresentation.h"
#include "tandle/popover/TextTransformMenu.h"

namespace tandle {

namespace {

constexpr unsigned command = KeyChord::command;

// The children come from an optional hook, tested first because it may be unset. Without it the
// submenu is still returned, with no children.
MenuEntry tagSubmenu(const ClipboardItem& item, HistoryRowActions& actions) {
    MenuEntries children;
    if (actions.hooks().tagSubmenu)
        children = actions.hooks().tagSubmenu(item);
    return MenuEntry::submenu(tagSubmenuTitle(item), QStringLiteral("tag"), std::move(children));
}

MenuEntry transformTextSubmenu(const ClipboardItem& item, HistoryRowActions& actions) {
    return MenuEntry::submenu(
        QStringLiteral("Transform Text"), QStringLiteral("textformat"),
        transformSubmenu([&actions, item](RowTransform t) { actions.applyTransform(item, t); }));
}

// Appends nothing when openableURL finds no URL in the item. The callback takes a copy of the
// string, since the optional ends with this function.
void addOpenURL(MenuEntries& menu, const ClipboardItem& item, HistoryRowActions& actions) {
    if (const std::optional<std::string> url = openableURL(item))
        menu.push_back(MenuEntry::item(
            QStringLiteral("Open URL"), QStringLiteral("safari"),
            [&actions, url = *url] { actions.openURL(url); }, KeyChord::of(Qt::Key_O, command)));
}

MenuEntry deleteEntry(const ClipboardItem& item, HistoryRowActions& actions) {
    MenuEntry entry = MenuEntry::item(
        QStringLiteral("Delete"), QStringLiteral("trash"),
        [&actions, item] { actions.deleteItem(item); }, KeyChord::of(Qt::Key_Backspace, command));
    entry.destructive = true;
    return entry;
}

MenuEntry quickLookEntry(const ClipboardItem& item, HistoryRowActions& actions) {
    return MenuEntry::item(
        QStringLiteral("Quick Look"), QStringLiteral("eye"),
        [&actions, item] { actions.toggleQuickLook(item); }, KeyChord::of(Qt::Key_Space));
}

// "Annotate Image…" for images; "Edit Text…" and "Transform Text" for texts.
void addEditingEntries(MenuEntries& menu, const ClipboardItem& item, HistoryRowActions& actions) {
    // Each branch brings its own divider, so other kinds get no empty section. An item has one
    // kind, so Key_E is used once per menu.
    if (item.kind == ItemKind::image) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(
            QStringLiteral("Annotate Image…"), QStringLiteral("pencil.tip.crop.circle"),
            [&actions, item] { actions.annotateImage(item); }, KeyChord::of(Qt::Key_E, command)));
    }
    if (item.kind == ItemKind::text) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(
            QStringLiteral("Edit Text…"), QStringLiteral("pencil"),
            [&actions, item] { actions.editText(item); }, KeyChord::of(Qt::Key_E, command)));
        menu.push_back(transformTextSubmenu(item, actions));
    }
}

} // namespace

// Title and symbol are fixed from isFavorite at build time, so a menu kept after the toggle would
// show the wrong pair.
MenuEntry favoriteMenuEntry(const ClipboardItem& item, HistoryRowActions& actions) {
    const bool favorite = item.isFavorite;
    return MenuEntry::item(
        favorite ? QStringLiteral("Unfavorite Item") : QStringLiteral("Favorite Item"),
        favorite ? QStringLiteral("star.slash") : QStringLiteral("star"),
        [&actions, item] { actions.toggleFavorite(item); }, KeyChord::of(Qt::Key_P, command));
}

QString tagSubmenuTitle(const ClipboardItem& item) {
    return item.folderID ? QStringLiteral("Change Tag") : QStringLiteral("Add Tag");
}

MenuEntries rowContextMenu(const ClipboardItem& item, HistoryRowActions& actions) {
    MenuEntries menu;
    menu.push_back(MenuEntry::item(
        QStringLiteral("Paste Item"), QStringLiteral("arrow.right.doc.on.clipboard"),
        [&actions, item] { actions.activate(item); }, KeyChord::of(Qt::Key_Return)));
    menu.push_back(quickLookEntry(item, actions));
    menu.push_back(MenuEntry::divider());
    menu.push_back(favoriteMenuEntry(item, actions));
    menu.push_back(tagSubmenu(item, actions));
    addOpenURL(menu, item, actions);

    // The whole list is offered here, while presentRow keeps at most two for the chips: with four
    // suggestions the row shows two and this menu four.
    const std::vector<DirectAction> suggested = directActions(item);
    if (!suggested.empty()) {
        menu.push_back(MenuEntry::divider());
        for (const DirectAction& action : suggested) {
            // Uses the chip's own label, so both places name the action alike; no key is given.
            const ChipLabel label = directActionChip(action);
            menu.push_back(MenuEntry::item(label.title, label.symbol,
                                           [&actions, action] { actions.perform(action); }));
        }
    }
    addEditingEntries(menu, item, actions);
    menu.push_back(MenuEntry::divider());
    // Without an identifier the store could only clear every item that has no source at all,
    // which is not what "Clear <name> history" promises.
    if (item.sourceAppName && !item.sourceAppName->empty() && item.sourceBundleID &&
        !item.sourceBundleID->empty()) {
        // Copies of the strings, because the callback can outlive the item. A source named Editor
        // gives "Clear Editor history".
        const std::string bundleID = *item.sourceBundleID;
        const std::string name = *item.sourceAppName;
        MenuEntry clear = MenuEntry::item(
            QStringLiteral("Clear ") + QString::fromStdString(name) + QStringLiteral(" history"),
            {}, [&actions, bundleID, name] { actions.confirmClearAppHistory(bundleID, name); });
        clear.destructive = true;
        menu.push_back(std::move(clear));
    }
    menu.push_back(deleteEntry(item, actions));
    return menu;
}

// The shorter menu: no paste, no suggested actions and no clearing of an application's history.
// The last divider sets Delete apart from the entries above it.
MenuEntries moreActionsMenu(const ClipboardItem& item, HistoryRowActions& actions) {
    MenuEntries menu;
    menu.push_back(quickLookEntry(item, actions));
    menu.push_back(MenuEntry::divider());
    menu.push_back(favoriteMenuEntry(item, actions));
    menu.push_back(tagSubmenu(item, actions));
    addOpenURL(menu, item, actions);
    addEditingEntries(menu, item, actions);
    menu.push_back(MenuEntry::divider());
    menu.push_back(deleteEntry(item, actions));
    return menu;
}

} // namespace tandle
