#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/presentation/MenuEntry.h"

namespace tandle {

class SidePanelModel;

// The context menu of a dock row or card, built afresh from the row's item and the store's tags
// each time it opens. It acts on that item, never on the selected row, and asks nothing.
MenuEntries sidePanelRowMenu(const ClipboardItem& item, SidePanelModel& model);
// One entry per tag, oldest first, the item's own tag checked (choosing it clears the tag),
// then "Remove Tag" for a tagged item.
MenuEntries sidePanelTagSubmenu(const ClipboardItem& item, SidePanelModel& model);

} // namespace tandle
