#pragma once

#include "tandle/look/ThemePalette.h"
#include "tandle/popover/PopoverState.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace tandle {

class ItemWindows;

// The body's fixed size and corner radius.
inline constexpr int popoverWidth = 350;
inline constexpr int popoverHeight = 420;
inline constexpr qreal popoverCornerRadius = 10;

// The pieces of the popover's column, top to bottom.
enum class PopoverPiece {
    dragStrip,
    header,
    headerDivider,
    categoryBar,
    tagBar,
    categoryDivider,
    noteComposer,
    screenshotBanner,
    historyEmptyMessage,
    emptyState,
    historyList,
    cancelBanner,
    stackBar,
    toolbarDivider,
    toolbar,
};

struct ColumnInputs {
    const PopoverState& state;
    bool historyEmpty = false;  // the store holds no item at all
    bool filteredEmpty = false; // no item passes the search text and filters
    bool hasScreenshotAccess = true;
};

// The pieces shown for this state; an absent piece takes no room.
std::vector<PopoverPiece> popoverColumn(const ColumnInputs& inputs);
// "Paste Stack (2)", or "Loop Stack (2)" when the next stack loops.
QString stackBarTitle(int pickCount, bool loops);
// A colour at an opacity, as a style sheet writes it: "rgba(r,g,b,a)".
QString cssRgba(const QColor& color, double opacity);
// The body's colour: none under the classic theme (the panel's own background shows).
QColor popoverBackground(const QString& storedTheme, ColorScheme scheme);

inline const QString historyEmptyText =
    QStringLiteral("Copied text and screenshots will appear here.");

// What the preview shows after the highlight moved to `newID` while it is open: the shown row
// with that id, else the first shown row, else nothing.
std::optional<ClipboardItem> previewTarget(const std::optional<Uuid>& newID,
                                           const std::vector<ClipboardItem>& rows);

} // namespace tandle
