#pragma once

#include "core/model/ClipboardItem.h"

class QBoxLayout;

namespace tandle {

class SidePanelModel;

// What a dock row or card shows under its content, each only when it has something to show:
// the missing-file badge with its "Dismiss" button, the action line (the annotate chip of an
// image, the first two suggested actions of a text) and the chip naming the item's tag. The
// chips act at once without selecting, staging or pasting the row; the tag chip is no button.
void addSidePanelRowAccessories(QBoxLayout& column, const ClipboardItem& item,
                                SidePanelModel& model);

} // namespace tandle
