// The spotlight panel's actions on items: paste stacks, merged copies, deleting, inline editing,
// annotating, direct actions and the shared menus.
#include "tandle/spotlight/SpotlightHUDModel.h"

#include "core/paste/PasteStack.h"
#include "core/store/HistoryStore.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/PopoverTags.h"
#include "tandle/popover/TextTransformMenu.h"
#include "tandle/presentation/EditableText.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/presentation/StagedDelete.h"

namespace tandle {

namespace {

// Equal as Unicode text: canonically equivalent forms count as the same.
bool sameText(const std::string& a, const std::string& b) {
    return a == b || QString::fromStdString(a).normalized(QString::NormalizationForm_C) ==
                         QString::fromStdString(b).normalized(QString::NormalizationForm_C);
}

} // namespace

void SpotlightHUDModel::startPasteStack(bool looping) {
    const std::vector<ClipboardItem> items = pickedItems();
    if (items.size() < 2)
        return;
    pasteStack_.start(items, looping);
    // The first ⌘V elsewhere pastes the first pick; every later one advances the stack.
    actions_.writer().copyItem(items.front(), std::nullopt, false);
    clearPicks();
    if (onDismiss_)
        onDismiss_();
    if (services_.showPasteStackHUD)
        services_.showPasteStackHUD();
}

void SpotlightHUDModel::pasteAllPicked() {
    const std::vector<ClipboardItem> items = pickedItems();
    if (items.empty())
        return;
    // The panel waits, marked, while large texts are read and joined; once written, it goes.
    actions_.copyMerged(items, pasteAllDelimiter(), [this] {
        clearPicks();
        if (onDismiss_)
            onDismiss_();
    });
}

void SpotlightHUDModel::deleteItem(const ClipboardItem& item) {
    if (state_.editingItemID == item.id) {
        update([](SpotlightHUDState& s) {
            s.editingItemID.reset();
            s.editingText.clear();
            s.isInlineEditorFocused = false;
            s.isSearchFocused = true;
        });
    }
    // The file goes to the trash without asking; whether that worked is not reported.
    actions_.deleteItem(item, deleteFileOnDelete(), false);
    update([this, &item](SpotlightHUDState& s) {
        if (s.staging.contains(item.id))
            s.staging.togglePick(item.id);
        clampSelectedIndex(s);
    });
}

void SpotlightHUDModel::confirmDeleteChecked() {
    const std::vector<ClipboardItem> items = pickedItems();
    if (items.empty())
        return;
    if (!confirmStagedDelete(actions_.dialogs(), defaults_, static_cast<int>(items.size()),
                             StagedDeleteDefault::deleteItems))
        return;
    clearPicks();
    // Screenshot files stay where they are, whatever the setting for single deletes says.
    for (const ClipboardItem& item : items)
        store_.deleteItem(item);
    update([this](SpotlightHUDState& s) { clampSelectedIndex(s); });
}

void SpotlightHUDModel::beginInlineEdit(const ClipboardItem& item) {
    if (const auto refusal = tooLongToEdit(store_, item)) {
        notify(*refusal);
        return;
    }
    // A large text is read off the main thread first.
    std::weak_ptr<char> alive = alive_;
    withEditableText(store_, item, [this, alive, item](std::optional<ClipboardItem> editable) {
        if (alive.expired())
            return;
        if (!editable) {
            if (item.kind == ItemKind::text && item.text)
                notify(fullTextUnavailableMessage);
            return;
        }
        clearPicks();
        update([&item, &editable](SpotlightHUDState& s) {
            if (const auto row = rowIndex(s.displayedItems, item.id))
                s.selectedIndex = *row;
            s.editingItemID = item.id;
            s.editingText = std::move(*editable->text);
            s.isInlineEditorFocused = true;
            s.isSearchFocused = false;
        });
    });
}

void SpotlightHUDModel::commitInlineEdit() {
    if (state_.editingItemID) {
        if (const std::optional<ClipboardItem> item = store_.item(*state_.editingItemID)) {
            // An item without text is always saved; the store decides whether anything changes.
            if (!item->text || !sameText(*item->text, state_.editingText)) {
                store_.updateText(*item, state_.editingText);
                std::vector<ClipboardItem> rows = filteredItems();
                update([&rows, &item](SpotlightHUDState& s) {
                    s.displayedItems = std::move(rows);
                    if (const auto row = rowIndex(s.displayedItems, item->id))
                        s.selectedIndex = *row;
                });
            }
        }
    }
    update([](SpotlightHUDState& s) {
        s.editingItemID.reset();
        s.isInlineEditorFocused = false;
        s.isSearchFocused = true;
    });
}

void SpotlightHUDModel::cancelInlineEdit() {
    update([](SpotlightHUDState& s) {
        s.editingItemID.reset();
        s.editingText.clear();
        s.isInlineEditorFocused = false;
        s.isSearchFocused = true;
    });
}

void SpotlightHUDModel::annotateImage(const ClipboardItem& item) {
    // The panel goes first, without handing the focus back to the previous application, so
    // the editor that opens next stays in front; an unreadable picture ends the action silently.
    actions_.panels().hidePanels(false);
    actions_.annotateImage(item, false);
}

void SpotlightHUDModel::performDirectAction(const DirectAction& action) {
    // A link opens in the browser (http and https only) and the panels hide without bringing
    // back the previous application, so the browser stays in front.
    if (const auto* open = std::get_if<OpenURLAction>(&action)) {
        actions_.openURL(open->urlString);
        return;
    }
    actions_.directActions().perform(action);
    if (onDismiss_)
        onDismiss_();
}

MenuEntries SpotlightHUDModel::transformMenu(const ClipboardItem& item) {
    return transformSubmenu([this, item](RowTransform transform) {
        // A JSON layout of a text that is not JSON changes nothing and says nothing.
        actions_.rewriteText(
            item, [transform](std::string_view text) { return transformText(transform, text); });
    });
}

MenuEntries SpotlightHUDModel::tagMenu(const ClipboardItem& item) {
    MenuEntries menu;
    for (const CustomTag& tag : store_.folders.get()) {
        MenuEntry entry =
            MenuEntry::item(QString::fromStdString(tag.name),
                            item.folderID == tag.id ? QStringLiteral("checkmark") : QString(),
                            [this, item, id = tag.id] { toggleTag(store_, item, id); });
        menu.push_back(std::move(entry));
    }
    if (item.folderID) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(QStringLiteral("Remove Tag"), {},
                                       [this, item] { removeTag(store_, item); }));
    }
    return menu;
}

} // namespace tandle
