#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/presentation/MenuEntry.h"

namespace tandle {

class HistoryRowActions;

// "Favorite Item" with "star", or "Unfavorite Item" with "star.slash" for a favourite.
MenuEntry favoriteMenuEntry(const ClipboardItem& item, HistoryRowActions& actions);
// "Add Tag", or "Change Tag" when the item has a tag.
QString tagSubmenuTitle(const ClipboardItem& item);
// The row's context menu, built afresh from the item each time it opens.
MenuEntries rowContextMenu(const ClipboardItem& item, HistoryRowActions& actions);
// The row's ellipsis menu.
MenuEntries moreActionsMenu(const ClipboardItem& item, HistoryRowActions& actions);

} // namespace tandle
