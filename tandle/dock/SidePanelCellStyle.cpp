/*
 * Turns a cell's item and flags into what the cell shows: fill, border, header pieces, content
 * block, file label and line limit. The functions keep no state and touch no widget; the caller
 * asks again when a flag changes. Where several conditions can hold at once, the first test that
 * matches returns, so the order of the tests is the order of precedence.
 */
#include "tandle/platform/KeyGlyphs.h"

#include "tandle/dock/SidePanelCellStyle.h"

#include "core/text/SmartDetector.h"
#include "tandle/look/Shade.h"
#include "tandle/look/ThemePalette.h"

namespace tandle {

namespace {

// Scales the colour's own alpha instead of replacing it: alpha 0.5 at opacity 0.12 gives 0.06. The
// clamp keeps the product within the 0 to 1 that setAlphaF accepts.
QColor colorOf(const DetectedColor& c, double opacity) {
    QColor color = QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
    color.setAlphaF(float(std::clamp(c.alpha * opacity, 0.0, 1.0)));
    return color;
}

SidePanelStroke colorBorder(const DetectedColor& c, bool hovered) {
    return hovered ? SidePanelStroke{colorOf(c, 0.6), 1.2} : SidePanelStroke{colorOf(c, 0.25), 1};
}

} // namespace

// The colour is tested before the hover, so a tinted cell keeps its fill under the pointer; there
// the hover shows in the border, through colorBorder.
QColor sidePanelFill(SidePanelCellForm form, const SidePanelCellFlags& flags,
                     const ThemePalette& palette) {
    const bool row = form == SidePanelCellForm::row;
    // A staged card that is not selected keeps its ordinary fill.
    if (flags.selected || (row && flags.staged))
        return palette.selection();
    if (flags.color)
        return colorOf(*flags.color, 0.12);
    if (flags.hovered)
        return palette.cardBackground();
    return faded(palette.primary(), row ? 0.02 : 0.03);
}

// A cell can be staged and selected at once. A row then takes the staged border (accent at 0.4,
// width 1), a card the selected one (accent at 0.4, width 1.5).
SidePanelStroke sidePanelBorder(SidePanelCellForm form, const SidePanelCellFlags& flags,
                                const ThemePalette& palette) {
    if (form == SidePanelCellForm::row) {
        if (flags.staged)
            return {faded(palette.accent(), 0.4), 1};
        if (flags.selected)
            return {faded(palette.accent(), 0.3), 1};
    } else {
        if (flags.selected)
            return {faded(palette.accent(), 0.4), 1.5};
        if (flags.staged)
            return {faded(palette.accent(), 0.3), 1};
    }
    if (flags.color)
        return colorBorder(*flags.color, flags.hovered);
    return {faded(palette.primary(), 0.06), 1};
}

SidePanelLead sidePanelLead(const SidePanelCellFlags& flags) {
    if (flags.isSelecting)
        return flags.staged ? SidePanelLead::stagedMark : SidePanelLead::unstagedMark;
    // Reached only outside selection mode, where the marks take this place. Position 9 still gets
    // a badge; 0 and 10 get none.
    if (flags.positionNumber >= 1 && flags.positionNumber <= 9)
        return SidePanelLead::shortcutBadge;
    return SidePanelLead::none;
}

QString sidePanelShortcutText(int positionNumber) {
    return KeyGlyphs::linuxText(QStringLiteral("⌘%1").arg(positionNumber));
}

QString sidePanelSourceName(const ClipboardItem& item) {
    if (item.sourceAppName)
        return QString::fromStdString(*item.sourceAppName);
    if (item.kind == ItemKind::image && item.originalPath)
        return QStringLiteral("Screenshot");
    return QStringLiteral("Clipboard");
}

SidePanelTrailing sidePanelTrailing(const ClipboardItem& item, bool hovered) {
    if (hovered)
        return SidePanelTrailing::hoverButtons;
    return item.isFavorite ? SidePanelTrailing::favoriteStar : SidePanelTrailing::none;
}

// A `color` passed in saves a second detection. Without one the detector runs on the text whatever
// the kind, so a file item whose text reads as a colour gets a colorLine, although
// sidePanelDetectedColor returns nothing for it.
SidePanelContent sidePanelContent(const ClipboardItem& item, bool hasImageFile,
                                  const std::optional<DetectedColor>& color) {
    if (item.kind == ItemKind::image && hasImageFile)
        return SidePanelContent::thumbnail;
    // Any kind with text, so also a picture whose file is not stored.
    if (item.text)
        return (color || SmartDetector::detectColor(*item.text)) ? SidePanelContent::colorLine
                                                                 : SidePanelContent::plainText;
    if (item.kind == ItemKind::file)
        return SidePanelContent::fileLabel;
    return SidePanelContent::none;
}

std::optional<DetectedColor> sidePanelDetectedColor(const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text)
        return std::nullopt;
    return SmartDetector::detectColor(*item.text);
}

QString sidePanelFileSymbol(const ClipboardItem& item) {
    return item.isVideoFile() ? QStringLiteral("video.fill") : QStringLiteral("doc.fill");
}

QString sidePanelFileText(const ClipboardItem& item) {
    if (item.fileName)
        return QString::fromStdString(*item.fileName);
    if (item.filePath)
        return QString::fromStdString(*item.filePath);
    return QStringLiteral("File");
}

int sidePanelTextLines(SidePanelCellForm form, SidePanelContent content) {
    const bool row = form == SidePanelCellForm::row;
    if (content == SidePanelContent::colorLine)
        return row ? 0 : 2;
    return row ? 4 : 3;
}

} // namespace tandle
