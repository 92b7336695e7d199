#pragma once

#include "core/model/ClipboardItem.h"
#include "core/text/DirectAction.h"
#include "tandle/popover/TextTransformMenu.h"
#include "tandle/presentation/MenuEntry.h"

#include <functional>
#include <optional>
#include <string>

namespace tandle {

class HistoryStore;
class ItemActions;
class PopoverModel;
class UserDefaults;

// What a row needs from parts built elsewhere; each may be absent.
struct RowHooks {
    // After an accepted drag: the monitor trashes the screenshot file and removes the item
    // later when "deleteScreenshotAfterPaste" is on.
    std::function<void(const ClipboardItem&)> removeScreenshotAfterPaste;
    // The tag entries of a row's "Add Tag" / "Change Tag" submenu.
    std::function<MenuEntries(const ClipboardItem&)> tagSubmenu;
    // Whether the item's file or stored image has vanished.
    std::function<bool(const ClipboardItem&)> isMissingOnDisk;
};

// What a row's clicks, hovers, buttons, drags and menus do to the popover. Main thread only.
class HistoryRowActions {
public:
    HistoryRowActions(PopoverModel& model, ItemActions& actions, HistoryStore& store,
                      UserDefaults& defaults, RowHooks hooks = {});

    PopoverModel& model() { return model_; }
    HistoryStore& store() { return store_; }
    ItemActions& itemActions() { return actions_; }
    const RowHooks& hooks() const { return hooks_; }

    void handleRowClick(const ClipboardItem& item, bool command, bool shift);
    void activate(const ClipboardItem& item);
    // A late leave of one row never clears the next row's hover.
    void setHoveredRow(const Uuid& id, bool hovering);
    void setHoveredMoreButton(const Uuid& id, bool hovering);
    // When the panel hides or stops being key no row is under the pointer any more, so a key
    // command must not act on the row last hovered.
    void clearHover();
    void toggleExpanded(const Uuid& id);
    void toggleFavorite(const ClipboardItem& item);
    void toggleQuickLook(const ClipboardItem& item);
    void editText(const ClipboardItem& item);
    void annotateImage(const ClipboardItem& item);
    void perform(const DirectAction& action);
    void openURL(const std::string& url);
    void deleteItem(const ClipboardItem& item);
    void applyTransform(const ClipboardItem& item, RowTransform transform);
    // The transform popover's buttons: apply to its item, then close it in every case.
    void applyTransformFromPopover(RowTransform transform);
    void closeTransformPopover();
    // Asks, then deletes everything copied from the application with that identifier.
    void confirmClearAppHistory(const std::string& bundleID, const std::string& appName);
    void dragBegan(const ClipboardItem& item);
    void dragEnded(bool accepted, const ClipboardItem& item);
    // A row dropped on one of our own windows (the Tags tab, a tag chip): its drag is accepted
    // but nothing left the app, so it must not count as pasted out.
    void noteDropInsideOwnWindow() { droppedInside_ = true; }
    bool isMissingOnDisk(const ClipboardItem& item) const;

private:
    PopoverModel& model_;
    ItemActions& actions_;
    HistoryStore& store_;
    UserDefaults& defaults_;
    RowHooks hooks_;
    bool droppedInside_ = false;
};

// The link that "Open URL" opens: a text item's detected link when it parses as a URL.
std::optional<std::string> openableURL(const ClipboardItem& item);

} // namespace tandle
