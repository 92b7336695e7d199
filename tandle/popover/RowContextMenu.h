#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/presentation/MenuSpec.h"

namespace tandle {

class HistoryRowActions;

// "Favorite Item" with "star", or "Unfavorite Item" with "star.slash" for a favourite.
MenuEntry favoriteMenuEntry(const ClipboardItem& item, HistoryRowActions& actions);
// "Add Tag", or "Change Tag" when the item has a tag.
QString tagSubmenuTitle(const ClipboardItem& item);
// The row's context menu, built afresh from the item each time it opens.
MenuSpec rowContextMenu(const ClipboardItem& item, HistoryRowActions& actions);
// The row's ellipsis menu.
MenuSpec moreActionsMenu(const ClipboardItem& item, HistoryRowActions& actions);

} // namespace tandle
