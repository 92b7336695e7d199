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

// What the popover's bars need from the shell. The rows, the settings and the tag prompts and
// menus are required; the rest is optional: without an icon source the application filter shows
// names only, without `openSettings` or `quit` those toolbar entries do nothing.
struct PopoverPieceServices {
    HistoryRowActions& rows;
    UserDefaults& defaults;
    PopoverTags& tags;
    std::function<QImage(const std::string& bundleID)> appIcon;
    std::function<void()> openSettings;
    std::function<void()> quit;
};

// The popover's real bars for its layout: categories, tags, note composer,
// empty state, stack bar, cancel banner and toolbar.
PopoverPieces popoverPieces(const PopoverPieceServices& services);

} // namespace tandle
