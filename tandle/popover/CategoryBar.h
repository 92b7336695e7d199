#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/model/ClipboardItem.h"
#include "core/model/ItemCategory.h"
#include "core/support/Signal.h"
#include "tandle/presentation/MenuEntry.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QToolButton;

namespace tandle {

class HistoryRowActions;
class HistoryStore;
class PopoverModel;

// One entry of the application filter.
struct AppFilterItem {
    std::string bundleID;
    std::string name;
    std::int64_t count = 0;
    friend bool operator==(const AppFilterItem&, const AppFilterItem&) = default;
};

// `promptNewTag` and `tagsTabMenu` are required (checked when the bar is made); `appIcon` and
// `accent` are optional (names only; the palette's highlight).
struct CategoryBarServices {
    HistoryRowActions& rows;
    // The source application's icon; null when it has none.
    std::function<QImage(const std::string& bundleID)> appIcon;
    // Asks for a new tag and gives it to the items.
    std::function<void(const std::vector<ClipboardItem>&)> promptNewTag;
    // The Tags tab's context menu.
    std::function<MenuEntries()> tagsTabMenu;
    std::function<QColor()> accent;
};

// The selected tab's count: the number below 100, else "99+".
QString tabCountText(std::int64_t count);
// Where tabCount stops counting: every figure from it up reads "99+".
inline constexpr std::int64_t tabCountCap = 100;
// The tab's count over the whole history up to tabCountCap; the Tags tab counts only the chosen
// tag, if any.
std::int64_t tabCount(HistoryStore& store, ItemCategory category, const std::optional<Uuid>& tagID);
// The applications with items, by name in the user's order; equal names keep the store's order.
std::vector<AppFilterItem> appFilterItems(HistoryStore& store);
// The chosen application's name, else "All Apps".
QString appFilterTitle(const std::vector<AppFilterItem>& items,
                       const std::optional<std::string>& bundleID);
// "All Apps", then the applications; each entry chooses its filter.
MenuEntries appFilterMenu(PopoverModel& model, const std::vector<AppFilterItem>& items);
// A popover row dropped on the Tags tab gets the chosen tag, the only tag, or a new one.
bool dropOnTagsTab(HistoryRowActions& rows,
                   const std::function<void(const std::vector<ClipboardItem>&)>& promptNewTag);

// The five category tabs and the application filter menu under the header.
class CategoryBar final : public QWidget {
public:
    CategoryBar(CategoryBarServices services, QWidget* parent = nullptr);

    QToolButton* tab(ItemCategory category) const { return tabs_.at(category); }
    QToolButton* appFilterButton() const { return appFilter_; }
    void selectCategory(ItemCategory category);
    void refresh();

    CategoryBarServices& services() { return services_; }

private:
    // Fills the application menu with `items`, the entries it shows.
    void fillAppMenu(std::vector<AppFilterItem> items);

    CategoryBarServices services_;
    std::map<ItemCategory, QToolButton*> tabs_;
    QToolButton* appFilter_;
    std::vector<AppFilterItem> menuItems_;
    Connection modelChanged_;
};

} // namespace tandle
