/*
 * Decides what the popover shows without touching a widget: the column's pieces, the stack title,
 * colours and the preview's item. Each function depends on its arguments alone, and PopoverLayout
 * applies the results on every refresh.
 */
#include "tandle/popover/PopoverLayoutRules.h"

namespace tandle {

std::vector<PopoverPiece> popoverColumn(const ColumnInputs& in) {
    const PopoverState& s = in.state;
    std::vector<PopoverPiece> pieces{PopoverPiece::dragStrip, PopoverPiece::header,
                                     PopoverPiece::headerDivider, PopoverPiece::categoryBar};
    if (s.selectedCategory == ItemCategory::tags)
        pieces.push_back(PopoverPiece::tagBar);
    pieces.push_back(PopoverPiece::categoryDivider);
    if (s.noteDraft)
        pieces.push_back(PopoverPiece::noteComposer);
    if (!in.hasScreenshotAccess)
        pieces.push_back(PopoverPiece::screenshotBanner);
    // The order matters: an empty store also leaves the filtered list empty, so the other test
    // first would hide the welcome text. Exactly one of the three is added.
    if (in.historyEmpty)
        pieces.push_back(PopoverPiece::historyEmptyMessage);
    else if (in.filteredEmpty)
        pieces.push_back(PopoverPiece::emptyState);
    else
        pieces.push_back(PopoverPiece::historyList);
    if (s.stackActive)
        pieces.push_back(PopoverPiece::cancelBanner);
    // A single pick shows no bar; the second brings it in.
    if (s.staging.count() >= 2)
        pieces.push_back(PopoverPiece::stackBar);
    pieces.push_back(PopoverPiece::toolbarDivider);
    pieces.push_back(PopoverPiece::toolbar);
    return pieces;
}

QString stackBarTitle(int pickCount, bool loops) {
    return (loops ? QStringLiteral("Loop Stack (") : QStringLiteral("Paste Stack (")) +
           QString::number(pickCount) + QStringLiteral(")");
}

// Red at 0.5 gives "rgba(255,0,0,0.5)".
QString cssRgba(const QColor& color, double opacity) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(opacity);
}

QColor popoverBackground(const QString& storedTheme, ColorScheme scheme) {
    return ThemePalette(appThemeForSetting(storedTheme), scheme).background();
}

// Returns a copy, so the result outlives `rows`, which followHighlight passes as a temporary.
std::optional<ClipboardItem> previewTarget(const std::optional<Uuid>& newID,
                                           const std::vector<ClipboardItem>& rows) {
    if (newID)
        for (const ClipboardItem& row : rows)
            if (row.id == *newID)
                return row;
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

} // namespace tandle
