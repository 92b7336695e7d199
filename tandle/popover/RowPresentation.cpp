/*
 * Works out what a history row shows, as strings, flags, sizes and colours, without drawing
 * anything. presentRow gathers most of it from the item and the popover's state, using the helpers
 * for the expand toggle and the shortcut hint. The chip labels, file line, row colours and
 * expanded height are separate calls that take only what they need. None of the functions keeps
 * state between calls, so a row is brought up to date by working it out again.
 */
#include "tandle/popover/RowPresentation.h"

#include "core/support/Unicode.h"
#include "core/text/ItemDetection.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/CountText.h"
#include "tandle/system/RelativeTimeText.h"

#include <QFontMetricsF>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tandle {

namespace {

QColor withAlpha(const DetectedColor& color, double opacity) {
    QColor result = QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                                     static_cast<float>(color.blue));
    result.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
    return result;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

bool needsExpandToggle(const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text || item.text->empty())
        return false;
    const std::string head = unicode::graphemePrefix(*item.text, 120);
    // A line feed right after a carriage return is one CR LF character, not a line feed.
    int lineFeeds = 0;
    for (std::size_t i = 0; i < head.size(); ++i)
        if (head[i] == '\n' && (i == 0 || head[i - 1] != '\r'))
            ++lineFeeds;
    // Two short lines need no toggle, three do, even when the text is far below 80 characters.
    if (lineFeeds > 1)
        return true;
    // Counting stops at 81, which is enough to decide and keeps a very long text cheap: 80
    // characters give no toggle, 81 do.
    return unicode::graphemeCountUpTo(*item.text, 81) > 80;
}

QString shortcutHint(int number) {
    if (number < 1 || number > maxShortcutHintNumber)
        return {};
    return KeyGlyphs::linuxText(QStringLiteral("⌘%1").arg(number));
}

ChipLabel directActionChip(const DirectAction& action) {
    // The length is passed along, so the name need not end in a null byte.
    ChipLabel chip{QString::fromUtf8(systemImageName(action).data(),
                                     static_cast<int>(systemImageName(action).size())),
                   KeyGlyphs::linuxText(qs(title(action))),
                   {}};
    if (const auto* url = std::get_if<OpenURLAction>(&action))
        chip.help = KeyGlyphs::linuxText(QStringLiteral("Open ") + qs(url->domain) +
                                         QStringLiteral(" in browser (click here or ⌘O)"));
    else
        chip.help = chip.title + QStringLiteral(" (Click to execute)");
    return chip;
}

FileLine fileInfoLine(const ClipboardItem& item) {
    FileLine line;
    line.symbol = item.isVideoFile() ? QStringLiteral("video.fill") : QStringLiteral("doc.fill");
    if (item.fileName)
        line.name = qs(*item.fileName);
    else if (item.filePath)
        line.name = qs(*item.filePath);
    else
        line.name = QStringLiteral("File");
    if (item.fileSize)
        line.size = byteCountText(*item.fileSize);
    return line;
}

QString sourceAppFallbackSymbol(const ClipboardItem& item) {
    // An empty optional compares unequal to the string, so an item without a source also gets the
    // question mark.
    if (item.sourceBundleID == std::string("com.apple.screencapture"))
        return QStringLiteral("camera.viewfinder");
    return QStringLiteral("questionmark.app.dashed");
}

QString colorSwatchHelp(const DetectedColor& color) {
    return QStringLiteral("Color: ") + qs(color.hexString);
}

int expandedTextHeight(const QString& shownText, const QFont& font) {
    const QFontMetricsF metrics(font);
    // The box is 1e6 high so that only the width limits the text. Text heights of 20, 100.2 and
    // 400 give 44, 107 and 180.
    const QRectF box =
        metrics.boundingRect(QRectF(0, 0, 300, 1e6), Qt::TextWordWrap | Qt::AlignLeft, shownText);
    const double h = std::ceil(box.height());
    return static_cast<int>(std::min(std::max(h + 6, 44.0), 180.0));
}

RowColors rowColors(bool picked, bool highlighted, bool hovered,
                    const std::optional<DetectedColor>& color, const ThemePalette& palette) {
    RowColors colors;
    // Fill and border are chosen apart: hovering a coloured row leaves its fill alone and
    // strengthens only the border, from 0.25 to 0.6 of the colour's alpha.
    if (picked || highlighted)
        colors.fill = palette.selection();
    else if (color)
        colors.fill = withAlpha(*color, color->alpha * 0.12);
    else if (hovered)
        colors.fill = palette.cardBackground();
    else
        colors.fill = Qt::transparent;

    if (picked || highlighted) {
        colors.border = palette.accent();
        colors.border.setAlphaF(0.35f);
    } else if (!color) {
        colors.border = Qt::transparent;
    } else if (hovered) {
        colors.border = withAlpha(*color, color->alpha * 0.6);
        colors.borderWidth = 1.2;
    } else {
        colors.border = withAlpha(*color, color->alpha * 0.25);
    }
    return colors;
}

RowPresentation presentRow(const RowInputs& in) {
    const ClipboardItem& item = in.item;
    const PopoverState& s = in.state;
    RowPresentation row;
    // The staging index counts from 0 and the shown position from 1.
    if (const auto index = s.staging.indexOf(item.id))
        row.pickPosition = *index + 1;
    row.picked = row.pickPosition.has_value();
    row.highlighted = s.selectedID == item.id && !s.highlightDimmed;
    row.hovered = s.hoveredID == item.id;
    // Open details count as hovering, so the ellipsis stays while the pointer is away from the
    // row.
    row.headerHovered = row.hovered || (s.detailItem && s.detailItem->id == item.id);
    row.ellipsisPointed = s.hoveredMoreButtonID == item.id;
    row.expanded = s.expandedIDs.contains(item.id);
    row.selecting = s.isSelecting;
    row.showsEllipsis = row.headerHovered && !s.isSelecting;
    row.color = detectedColor(item);
    std::vector<DirectAction> actions = directActions(item);
    // Noted before the vector is moved into row.chips, after which its content is not to be relied
    // on.
    const bool hasActions = !actions.empty();
    if (actions.size() > 2)
        actions.resize(2);
    row.chips = std::move(actions);
    row.needsExpandToggle = needsExpandToggle(item);
    row.showsMissingNotice = in.missingOnDisk;
    row.showsActionLine = row.needsExpandToggle || hasActions || item.kind == ItemKind::image;
    row.shortcutHint = shortcutHint(in.number);
    row.appName = item.sourceAppName ? qs(*item.sourceAppName) : QStringLiteral("Unknown");
    if (in.showTimestamps)
        row.relativeTime = qs(relativeTimeText(item, in.now));
    // The tag is named only while no tag is selected in the popover. A folderID that matches no
    // tag leaves tagName empty.
    if (item.folderID && !s.selectedTagID) {
        for (const CustomTag& tag : in.tags)
            if (tag.id == *item.folderID)
                row.tagName = qs(tag.name);
    }
    row.starSymbol = item.isFavorite ? QStringLiteral("star.fill") : QStringLiteral("star");
    row.starHelp = item.isFavorite ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite");
    row.stagedAccessibility = row.pickPosition
                                  ? QStringLiteral("Staged, position %1").arg(*row.pickPosition)
                                  : QStringLiteral("Not staged");
    // Cuts between whole characters, so an emoji or accent is not split, and spares the row from
    // converting a huge text.
    if (item.text)
        row.collapsedText = qs(unicode::graphemePrefix(*item.text, collapsedPreviewCharacters));
    return row;
}

} // namespace tandle
