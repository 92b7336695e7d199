/*
 * Runs the tag prompts and builds the tag menus. Menu entries are closures that act when clicked:
 * they hold their own copy of the tag, its id or the item, but also `this`, so the object must
 * outlive its menus. Picks are looked up at the click and not when the menu is built. Commands
 * that tag the picks write to the store first and then end picking through the model.
 */
#include "tandle/popover/PopoverTags.h"

#include "core/store/HistoryStore.h"
#include "core/support/Unicode.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/presentation/Dialogs.h"

#include <algorithm>

namespace tandle {

namespace {

QString nameOf(const CustomTag& tag) {
    return QString::fromStdString(tag.name);
}

std::string trimmed(const QString& text) {
    return unicode::trimWhiteSpace(text.toStdString());
}

} // namespace

// An item carries at most one tag. If it has A, toggling A leaves it untagged, while toggling B
// replaces A with B.
void toggleTag(HistoryStore& store, const ClipboardItem& item, const Uuid& tagID) {
    store.setItemTag(item, item.folderID == tagID ? std::nullopt : std::optional<Uuid>(tagID));
}

void removeTag(HistoryStore& store, const ClipboardItem& item) {
    store.setItemTag(item, std::nullopt);
}

QString renameTagTitle(const CustomTag& tag) {
    return QStringLiteral("Rename “%1”…").arg(nameOf(tag));
}

QString deleteTagTitle(const CustomTag& tag) {
    return QStringLiteral("Delete “%1”").arg(nameOf(tag));
}

PopoverTags::PopoverTags(PopoverModel& model, HistoryStore& store, Dialogs& dialogs)
    : model_(model), store_(store), dialogs_(dialogs) {}

// What follows the prompt depends on the arguments: a given item is tagged, else the given list is
// tagged and picking ends, else the popover switches to showing the tag.
void PopoverTags::promptNewTag(const std::optional<ClipboardItem>& item,
                               const std::optional<std::vector<ClipboardItem>>& items) {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = QStringLiteral("New Tag");
    alert.informativeText = QStringLiteral("Enter a name for the new tag:");
    alert.buttons = {{QStringLiteral("Create")}, {QStringLiteral("Cancel")}};
    alert.textField = QString();
    alert.textPlaceholder = QStringLiteral("Tag Name");
    const AlertAnswer answer = dialogs_.run(alert);
    // Button 0 is Create, the first in the list above; any other answer leaves everything
    // unchanged.
    if (answer.button != 0)
        return;
    const std::string name = trimmed(answer.text);
    if (name.empty())
        return;
    // Two tags of one name could not be told apart: the name already taken names its tag.
    const std::vector<CustomTag>& tags = store_.folders.get();
    // Both names are lowercased for the comparison, so entering “work” when “Work” exists uses the
    // existing tag and creates none.
    const auto taken = std::find_if(tags.begin(), tags.end(), [&](const CustomTag& t) {
        return unicode::toLower(t.name) == unicode::toLower(name);
    });
    const Uuid tagID = taken != tags.end() ? taken->id : store_.createTag(name).id;
    if (item) {
        store_.setItemTag(*item, tagID);
    } else if (items) {
        store_.setItemsTag(*items, tagID);
        model_.endPicking();
    } else {
        selectTag(tagID);
    }
}

// The field starts with the present name. Cancelling, or a name that is blank after trimming,
// leaves the tag as it is.
void PopoverTags::promptRenameTag(const CustomTag& tag) {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = QStringLiteral("Rename Tag");
    alert.informativeText = QStringLiteral("Enter a new name for “%1”:").arg(nameOf(tag));
    alert.buttons = {{QStringLiteral("Rename")}, {QStringLiteral("Cancel")}};
    alert.textField = nameOf(tag);
    const AlertAnswer answer = dialogs_.run(alert);
    if (answer.button != 0)
        return;
    const std::string name = trimmed(answer.text);
    if (!name.empty())
        store_.renameFolder(tag.id, name);
}

void PopoverTags::confirmDeleteTag(const CustomTag& tag) {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = QStringLiteral("Delete tag “%1”?").arg(nameOf(tag));
    alert.informativeText = QStringLiteral("Items with this tag won’t be deleted from history.");
    // Return cancels: deleting takes a deliberate click.
    alert.buttons = {{QStringLiteral("Delete"), true, false},
                     {QStringLiteral("Cancel"), false, true}};
    if (dialogs_.run(alert).button != 0)
        return;
    // The filter is dropped before the tag is deleted, so the popover does not stay filtered by a
    // tag that is gone. PopoverModel::tagsChanged() would also clear it, but only on a later turn.
    if (model_.state().selectedTagID == tag.id)
        model_.update([](PopoverState& s) { s.selectedTagID.reset(); });
    store_.deleteFolder(tag.id);
}

// Returns true only when a tag was set; without a drag, or when the dragged item is not in the
// store's list, it returns false and changes nothing.
bool PopoverTags::dropOnTag(const Uuid& tagID) {
    const std::optional<Uuid> dragging = model_.state().draggingID;
    if (!dragging)
        return false;
    // Searches the store's list and not displayItems(), which leaves out the very row being
    // dragged.
    const std::vector<ClipboardItem>& items = store_.items.get();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const ClipboardItem& i) { return i.id == *dragging; });
    if (found == items.end())
        return false;
    store_.setItemTag(*found, tagID);
    return true;
}

// Category and tag change in one update, so the rows are never computed for a mix of old and new
// filter. No tag stands for all tagged items.
void PopoverTags::selectTag(const std::optional<Uuid>& tagID) {
    model_.update([&tagID](PopoverState& s) {
        s.selectedCategory = ItemCategory::tags;
        s.selectedTagID = tagID;
    });
}

// Resolves against the store at the moment of the call, so picks hidden by the filter are
// included.
std::vector<ClipboardItem> PopoverTags::pickedFromStore() {
    return model_.state().staging.resolve([this](const Uuid& id) { return store_.item(id); });
}

// The closures copy the tag, because the caller's reference may be gone by the time an entry is
// clicked.
MenuEntries PopoverTags::tagChipMenu(const CustomTag& tag) {
    MenuEntry remove =
        MenuEntry::item(deleteTagTitle(tag), {}, [this, tag] { confirmDeleteTag(tag); });
    remove.destructive = true;
    return {MenuEntry::item(renameTagTitle(tag), {}, [this, tag] { promptRenameTag(tag); }),
            MenuEntry::divider(), remove};
}

MenuEntries PopoverTags::tagsTabMenu() {
    MenuEntries menu{MenuEntry::item(QStringLiteral("All Tagged Items"), {},
                                     [this] { selectTag(std::nullopt); })};
    // A copy of the list, so it stays unchanged while the menu is being built.
    const std::vector<CustomTag> tags = store_.folders.get();
    if (!tags.empty())
        menu.push_back(MenuEntry::divider());
    for (const CustomTag& tag : tags) {
        const auto count = store_.count(std::nullopt, ItemCategory::all, tag.id);
        const QString title =
            count ? QStringLiteral("%1 (%2)").arg(nameOf(tag)).arg(*count) : nameOf(tag);
        menu.push_back(MenuEntry::item(title, {}, [this, id = tag.id] { selectTag(id); }));
    }
    menu.push_back(MenuEntry::divider());
    // Without arguments promptNewTag() takes its last branch and shows the new tag.
    menu.push_back(MenuEntry::item(QStringLiteral("New Tag…"), {}, [this] { promptNewTag(); }));
    const std::optional<Uuid> selected = model_.state().selectedTagID;
    const auto current = std::find_if(tags.begin(), tags.end(),
                                      [&](const CustomTag& t) { return t.id == selected; });
    // A selected id can briefly outlast its tag, since the model clears it on a later turn, so
    // rename and delete are offered only for a tag still in the list.
    if (selected && current != tags.end()) {
        menu.push_back(MenuEntry::divider());
        // Reuses the chip menu's entries but drops its divider, so rename and delete stand
        // together after the one added above.
        for (MenuEntry& entry : tagChipMenu(*current))
            if (entry.kind != MenuEntry::Kind::divider)
                menu.push_back(std::move(entry));
    }
    return menu;
}

MenuEntries PopoverTags::tagSelectedItemsMenu() {
    MenuEntries menu;
    const std::vector<CustomTag> tags = store_.folders.get();
    for (const CustomTag& tag : tags)
        menu.push_back(MenuEntry::item(nameOf(tag), {}, [this, id = tag.id] {
            // Must precede endPicking(), which clears the picks read here.
            store_.setItemsTag(pickedFromStore(), id);
            model_.endPicking();
        }));
    if (!tags.empty())
        menu.push_back(MenuEntry::divider());
    // Passes the picks as a list even when there is just one, so promptNewTag() ends picking
    // itself. If the prompt is cancelled, the picks remain.
    menu.push_back(MenuEntry::item(QStringLiteral("New Tag…"), {},
                                   [this] { promptNewTag(std::nullopt, pickedFromStore()); }));
    menu.push_back(MenuEntry::divider());
    menu.push_back(MenuEntry::item(QStringLiteral("Remove Tag"), {}, [this] {
        store_.setItemsTag(pickedFromStore(), std::nullopt);
        model_.endPicking();
    }));
    return menu;
}

// The tag the item has is marked, and choosing it again removes it through toggleTag(). The
// closures copy the item, so the marks and the toggling both go by the tag it had when the menu
// was built.
MenuEntries PopoverTags::rowTagSubmenu(const ClipboardItem& item) {
    MenuEntries menu;
    for (const CustomTag& tag : store_.folders.get())
        menu.push_back(MenuEntry::item(
            nameOf(tag), item.folderID == tag.id ? QStringLiteral("checkmark") : QString(),
            [this, item, id = tag.id] { toggleTag(store_, item, id); }));
    // The removal entry appears only for an item that has a tag to remove.
    if (item.folderID) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(QStringLiteral("Remove Tag"), {},
                                       [this, item] { removeTag(store_, item); }));
    }
    menu.push_back(MenuEntry::divider());
    // The item goes in the first argument, so it alone is tagged and any picking in progress
    // continues.
    menu.push_back(
        MenuEntry::item(QStringLiteral("New Tag…"), {}, [this, item] { promptNewTag(item); }));
    return menu;
}

} // namespace tandle
