#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "core/support/Date.h"
#include "core/text/DetectedColor.h"
#include "core/text/DirectAction.h"
#include "tandle/popover/PopoverState.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace tandle {

class ThemePalette;

// Limits of what a row shows, in user-perceived characters.
inline constexpr std::size_t collapsedPreviewCharacters = 250;
inline constexpr std::size_t expandedPreviewCharacters = 2000;
inline constexpr int maxShortcutHintNumber = 9;

// Everything a history row draws, worked out from the item and the popover's state so that the
// widget only paints it.
struct RowPresentation {
    bool picked = false;
    std::optional<int> pickPosition; // 1-based
    bool highlighted = false;        // keyboard highlight, not dimmed
    bool hovered = false;
    bool headerHovered = false; // hovered, or its details are open
    bool ellipsisPointed = false;
    bool expanded = false;
    bool selecting = false; // picking mode: a checkbox instead of the star
    bool showsEllipsis = false;
    std::optional<DetectedColor> color;
    std::vector<DirectAction> chips; // at most the first two suggested actions
    bool needsExpandToggle = false;
    bool showsMissingNotice = false;
    bool showsActionLine = false;
    QString shortcutHint; // empty past row 9
    QString appName;
    std::optional<QString> relativeTime;
    std::optional<QString> tagName;
    QString starSymbol;
    QString starHelp;
    QString stagedAccessibility;
    QString collapsedText; // the first 250 characters, plain text
};

struct RowInputs {
    const ClipboardItem& item;
    int number = 1; // 1-based position in the shown rows
    const PopoverState& state;
    bool showTimestamps = true;
    const std::vector<CustomTag>& tags;
    bool missingOnDisk = false;
    Date now;
};

RowPresentation presentRow(const RowInputs& inputs);

struct RowColors {
    QColor fill;
    QColor border;
    double borderWidth = 1.0;
};
// The card's fill and inner border: picks and the highlight first, then a detected colour, then
// the hover.
RowColors rowColors(bool picked, bool highlighted, bool hovered,
                    const std::optional<DetectedColor>& color, const ThemePalette& palette);

// More than one line feed in the first 120 characters, or more than 80 characters.
bool needsExpandToggle(const ClipboardItem& item);
// "Ctrl+1" … "Ctrl+9" (the desktop's form of ⌘1 … ⌘9); empty for higher numbers.
QString shortcutHint(int number);

// Title and help in the desktop's key and place names ("Reveal in File Manager").
struct ChipLabel {
    QString symbol;
    QString title;
    QString help;
};
ChipLabel directActionChip(const DirectAction& action);

struct FileLine {
    QString symbol; // "video.fill" or "doc.fill"
    QString name;
    std::optional<QString> size;
};
FileLine fileInfoLine(const ClipboardItem& item);
// The symbol shown when the application cache has no icon for the item's source.
QString sourceAppFallbackSymbol(const ClipboardItem& item);
QString colorSwatchHelp(const DetectedColor& color);
// The expanded text view's height: the wrapped text's height in a 300-point box, plus 6,
// between 44 and 180.
int expandedTextHeight(const QString& shownText, const QFont& font);

} // namespace tandle
