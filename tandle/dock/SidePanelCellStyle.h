#pragma once

#include "core/model/ClipboardItem.h"
#include "core/text/DetectedColor.h"

#include <QColor>
#include <QString>

#include <optional>

namespace tandle {

class ThemePalette;

// A row of the vertical list (left and right edges) or a card of the bottom strip.
enum class SidePanelCellForm { row, card };

// What a cell is drawn from besides its item.
struct SidePanelCellFlags {
    bool staged = false;
    bool selected = false;
    bool hovered = false;
    bool isSelecting = false;
    int positionNumber = 1;             // index + 1
    std::optional<DetectedColor> color; // text items the detector reads as a colour
};

struct SidePanelStroke {
    QColor color;
    double width = 1;
};

// The cell's rounded fill and its border: a row gives staging the stronger border, a card the
// selection; an item with a colour is tinted with it, more strongly while hovered.
QColor sidePanelFill(SidePanelCellForm form, const SidePanelCellFlags& flags,
                     const ThemePalette& palette);
SidePanelStroke sidePanelBorder(SidePanelCellForm form, const SidePanelCellFlags& flags,
                                const ThemePalette& palette);

// The start of the header line: the staging mark in selection mode, else the Ctrl+digit badge
// of the first nine cells.
enum class SidePanelLead { none, stagedMark, unstagedMark, shortcutBadge };
SidePanelLead sidePanelLead(const SidePanelCellFlags& flags);
// "Ctrl+1" and so on, in the desktop's key names.
QString sidePanelShortcutText(int positionNumber);
// The source application, else "Screenshot" for a captured picture, else "Clipboard".
QString sidePanelSourceName(const ClipboardItem& item);

// The end of the header line: the three hover buttons, the favourite star, or nothing.
enum class SidePanelTrailing { none, hoverButtons, favoriteStar };
SidePanelTrailing sidePanelTrailing(const ClipboardItem& item, bool hovered);

// The content block under the header line, first rule that applies.
enum class SidePanelContent { none, thumbnail, colorLine, plainText, fileLabel };
SidePanelContent sidePanelContent(const ClipboardItem& item, bool hasImageFile,
                                  const std::optional<DetectedColor>& color);
// The detector's colour for a text item with text; none for every other item.
std::optional<DetectedColor> sidePanelDetectedColor(const ClipboardItem& item);
// The file label's symbol and text ("File" without name or path).
QString sidePanelFileSymbol(const ClipboardItem& item);
QString sidePanelFileText(const ClipboardItem& item);
// Most lines of the plain text (row 4, card 3) and of the colour line's text (card 2; a row's
// has no limit, 0).
int sidePanelTextLines(SidePanelCellForm form, SidePanelContent content);

} // namespace tandle
