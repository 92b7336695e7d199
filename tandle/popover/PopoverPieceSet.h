#pragma once

#include "tandle/popover/PopoverLayout.h"
#include "tandle/presentation/MenuEntry.h"

#include <QImage>

#include <functional>
#include <string>

namespace tandle {

class HistoryRowActions;
class PopoverTags;
class UserDefaults;

// What the popover's bars need from the shell; each may be absent.
struct PopoverPieceServices {
    HistoryRowActions& rows;
    UserDefaults& defaults;
    std::function<QImage(const std::string& bundleID)> appIcon;
    std::function<void()> openSettings;
    std::function<void()> quit;
    // The tag prompts and menus; without them the bars offer no tagging.
    PopoverTags* tags = nullptr;
};

// The popover's real bars for its layout: categories, tags, note composer,
// empty state, stack bar, cancel banner and toolbar.
PopoverPieces popoverPieces(const PopoverPieceServices& services);

} // namespace tandle
