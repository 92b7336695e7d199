// The spotlight panel's header, chip and list actions: filters, clicks, hover, paging, the
// selection handler and the row's context menu.
#include "tandle/spotlight/SpotlightHUDModel.h"

#include "core/store/HistoryStore.h"
#include "core/text/ItemDetection.h"
#include "tandle/popover/RowContextMenu.h"
#include "tandle/popover/RowPresentation.h"
#include "tandle/presentation/ItemActions.h"

namespace tandle {

// Resets the highlight with the query, since the row number belonged to the filtered list.
void SpotlightHUDModel::clearSearch() {
    update([](SpotlightHUDState& s) {
        s.searchQuery.clear();
        s.selectedIndex = 0;
    });
}

void SpotlightHUDModel::openSettings() {
    if (services_.openSettings)
        services_.openSettings();
}

void SpotlightHUDModel::selectCategory(ItemCategory category) {
    update([category](SpotlightHUDState& s) {
        s.selectedCategory = category;
        // Choosing another category directly drops the tag filter. Cycling with the keys keeps it,
        // so a tag can be set while a different category is on show.
        if (category != ItemCategory::tags)
            s.selectedTagID.reset();
        s.selectedIndex = 0;
    });
}

void SpotlightHUDModel::clearTagFilter() {
    update([](SpotlightHUDState& s) {
        s.selectedTagID.reset();
        s.selectedIndex = 0;
    });
}

void SpotlightHUDModel::toggleTagFilter(const Uuid& tagID) {
    // The lambda borrows tagID by reference, so this relies on update() running it before
    // returning.
    update([&tagID](SpotlightHUDState& s) {
        // Choosing the tag that is already active turns the filter off.
        if (s.selectedTagID == tagID)
            s.selectedTagID.reset();
        else
            s.selectedTagID = tagID;
        s.selectedIndex = 0;
    });
}

// With a tag, counts that tag's items across all categories; without one, counts the Tags category
// as a whole.
std::optional<std::int64_t> SpotlightHUDModel::tagCount(const std::optional<Uuid>& tagID) {
    return tagID ? store_.count(std::nullopt, ItemCategory::all, tagID)
                 : store_.count(std::nullopt, ItemCategory::tags);
}

void SpotlightHUDModel::handleRowClick(int index, RowClick click) {
    if (index < 0 || index >= int(state_.displayedItems.size()))
        return;
    // A copy, because the updates that follow may change the list this row is in.
    const ClipboardItem item = state_.displayedItems[std::size_t(index)];
    // Comes before the branches, so clicks that pick also move the highlight.
    update([index](SpotlightHUDState& s) { s.selectedIndex = index; });
    // Shift is tested first and wins when Command is held too.
    if (click.shift) {
        pickRange(item.id);
        return;
    }
    // While anything is picked, plain clicks pick and unpick and never paste.
    if (click.command || !state_.staging.picks().empty()) {
        togglePick(item.id);
        return;
    }
    update([](SpotlightHUDState& s) {
        s.highlightDimmed = false;
        ++s.highlightTick;
    });
    // A single click stops at highlighting the row; a click count of 2 or more chooses it.
    if (click.clickCount >= 2 && onSelect_)
        onSelect_(item);
}

void SpotlightHUDModel::setHoveredRow(const std::optional<Uuid>& id, bool entered) {
    if (entered) {
        // A repeated enter for the same row changes nothing, so no update is sent.
        if (state_.hoveredID != id)
            update([&id](SpotlightHUDState& s) { s.hoveredID = id; });
    } else if (id && state_.hoveredID == id) {
        // A newer row that the pointer already entered keeps its hover.
        update([](SpotlightHUDState& s) { s.hoveredID.reset(); });
    }
}

void SpotlightHUDModel::loadMore() {
    // selectedTagID can outlive the Tags category when the user cycles away, so it is passed on
    // just while that category is selected. Otherwise older rows would be filtered by a tag that
    // is not in effect.
    const std::optional<Uuid> tag =
        state_.selectedCategory == ItemCategory::tags ? state_.selectedTagID : std::nullopt;
    std::vector<ClipboardItem> rows = store_.loadMore(state_.searchQuery, state_.selectedCategory,
                                                      std::nullopt, tag, std::nullopt);
    // The store's answer replaces the list instead of being appended, so it is compared by length:
    // 50 rows on show and 50 returned means that nothing was added.
    if (rows.size() == state_.displayedItems.size())
        return; // nothing older: the rows stay as they are
    update([&rows](SpotlightHUDState& s) { s.displayedItems = std::move(rows); });
}

// Reacts to a moved highlight in two steps: it ends an edit whose row was left, then brings a
// visible preview in line with the new row.
void SpotlightHUDModel::selectionDidChange() {
    // Saving an edit moves the highlight back onto the edited row; that move is not followed.
    if (selectionChanging_)
        return;
    // Stays set during the commit and the highlight's restoration, both of which can change the
    // selection and call back here.
    selectionChanging_ = true;
    // Taken before the commit, as it records which row the user moved to.
    std::optional<ClipboardItem> item = state_.selectedItem();
    // Starting an edit moves the highlight onto the edited row: that must not end the edit.
    if (state_.editingItemID && (!item || item->id != *state_.editingItemID)) {
        commitInlineEdit();
        // The row the user moved to keeps the highlight.
        if (item) {
            // Looked up by id because saving may have reordered the rows. If the item is no longer
            // listed, the highlight stays where the commit left it.
            const std::optional<int> row = rowIndex(state_.displayedItems, item->id);
            update([row](SpotlightHUDState& s) {
                if (row)
                    s.selectedIndex = *row;
            });
        }
        // Read again so that the preview step works with the highlight as it now stands.
        item = state_.selectedItem();
    }
    selectionChanging_ = false;
    // Follows the highlight when a preview is already up, but does not open one.
    if (!item || !actions_.windows().isPreviewVisible())
        return;
    // An item whose file is gone cannot be previewed, so the window is closed and the entry is
    // removed from the history. showPreview() treats it the same way.
    if (actions_.files().isMissingOnDisk(*item)) {
        actions_.windows().closePreview();
        store_.deleteItem(*item);
        return;
    }
    actions_.windows().showPreview(*item, store_.imageURL(*item), {});
}

bool SpotlightHUDModel::isMissingOnDisk(const ClipboardItem& item) {
    return actions_.files().isMissingOnDisk(item);
}

void SpotlightHUDModel::showPreview(const ClipboardItem& item) {
    if (actions_.files().isMissingOnDisk(item)) {
        actions_.windows().closePreview();
        store_.deleteItem(item);
        return;
    }
    // Copied so that the preview's callback does not depend on this model.
    Select select = onSelect_;
    actions_.windows().showPreview(item, store_.imageURL(item),
                                   [select](const ClipboardItem& shown) {
                                       if (select)
                                           select(shown);
                                   });
}

// Builds the menu afresh from the item's current kind and favourite state. The entries capture the
// item by value, so they still act on it if the list changes while the menu is open. They also
// capture `this`, so the model must outlive the menu.
MenuEntries SpotlightHUDModel::rowContextMenu(const ClipboardItem& item) {
    MenuEntries menu;
    menu.push_back(MenuEntry::item(QStringLiteral("Copy"), {}, [this, item] {
        // Runs the same handler as choosing the row by Return or a double click.
        if (onSelect_)
            onSelect_(item);
    }));
    menu.push_back(MenuEntry::item(QStringLiteral("Quick Look (Space)"), {},
                                   [this, item] { showPreview(item); }));
    menu.push_back(MenuEntry::divider());
    menu.push_back(MenuEntry::item(item.isFavorite ? QStringLiteral("Unfavorite Item")
                                                   : QStringLiteral("Favorite Item"),
                                   {}, [this, item] { store_.toggleFavorite(item); }));
    menu.push_back(MenuEntry::submenu(tagSubmenuTitle(item), QStringLiteral("tag"), tagMenu(item)));

    // Note creation is filtered out before the divider is decided; with no other action left,
    // there is then no divider above an empty section.
    std::vector<DirectAction> actions;
    for (const DirectAction& action : directActions(item))
        if (!std::holds_alternative<CreateNoteAction>(action))
            actions.push_back(action);
    if (!actions.empty())
        menu.push_back(MenuEntry::divider());
    for (const DirectAction& action : actions)
        menu.push_back(MenuEntry::item(directActionChip(action).title, {},
                                       [this, action] { performDirectAction(action); }));

    // Each section for one kind brings its own divider, so items of other kinds get no stray line.
    if (item.kind == ItemKind::image) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(QStringLiteral("Annotate Image…"),
                                       QStringLiteral("pencil.tip.crop.circle"),
                                       [this, item] { annotateImage(item); }));
    }
    if (item.kind == ItemKind::text) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(QStringLiteral("Edit Text…"), {},
                                       [this, item] { beginInlineEdit(item); }));
        menu.push_back(
            MenuEntry::submenu(QStringLiteral("Transform Text"), {}, transformMenu(item)));
    }
    menu.push_back(MenuEntry::divider());
    MenuEntry remove =
        MenuEntry::item(QStringLiteral("Delete"), {}, [this, item] { deleteItem(item); });
    remove.destructive = true;
    menu.push_back(std::move(remove));
    return menu;
}

} // namespace tandle
