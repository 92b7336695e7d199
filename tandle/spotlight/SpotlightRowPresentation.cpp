/*
 * Turns an item and the panel's state into the texts, badge, mark and look of one result row, and
 * that look into colours. presentSpotlightRow works in order, because later choices read earlier
 * ones: the badge needs the pick number, and the style needs the pick, highlight, hover and
 * detected colour. spotlightRowColors must then get the colour the style was chosen with. The
 * functions keep no state between calls.
 */
#include "tandle/spotlight/SpotlightRowPresentation.h"

#include "core/text/SmartDetector.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/system/RelativeTimeText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace tandle {

namespace {

constexpr int titleCharacters = 80;

// Replaces the colour's own alpha, where detected() multiplies it: at alpha 0.5, an opacity of
// 0.12 gives 0.12 here and 0.06 there.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor detected(const DetectedColor& c, double opacity) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue),
                            float(std::clamp(c.alpha * opacity, 0.0, 1.0)));
}

} // namespace

QString spotlightRowTitle(const std::string& text) {
    const QString whole = QString::fromStdString(text);
    // Cut at a grapheme boundary so an emoji or a combined letter is never split.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, whole);
    int end = 0;
    // Stops at 80 graphemes or at the end of the text, whichever comes first. An empty text never
    // enters the loop and gives an empty title; toNextBoundary answers -1 when there is no further
    // boundary, and the whole text is then taken.
    for (int n = 0; n < titleCharacters && end >= 0 && end < whole.size(); ++n)
        end = finder.toNextBoundary();
    QString title = end < 0 ? whole : whole.left(end);
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return title;
}

// Empty strings count as absent. A path goes through the 80-character cut, while a file name is
// given uncut.
QString spotlightFileTitle(const ClipboardItem& item) {
    // As the popover names a file: its name, else its path, else the word.
    if (item.fileName && !item.fileName->empty())
        return QString::fromStdString(*item.fileName);
    if (item.filePath && !item.filePath->empty())
        return spotlightRowTitle(*item.filePath);
    return QStringLiteral("File");
}

SpotlightRowPresentation presentSpotlightRow(const SpotlightRowInputs& in) {
    const ClipboardItem& item = in.item;
    const SpotlightHUDState& s = in.state;
    SpotlightRowPresentation row;
    row.rowNumber = in.index + 1;
    row.hovered = s.hoveredID == item.id;
    const auto& picks = s.staging.picks();
    // The position in the picks is the order of picking: an id found third gets pick number 3.
    const auto found = std::find(picks.begin(), picks.end(), item.id);
    if (found != picks.end())
        row.pickNumber = int(found - picks.begin()) + 1;
    row.highlighted = in.index == s.selectedIndex && !s.highlightDimmed;

    // A pick outranks the row's position: row 2 picked first shows "1" instead of its shortcut.
    // Unpicked, row 9 still shows a shortcut and row 10 its plain number.
    if (row.pickNumber) {
        row.badge = SpotlightRowPresentation::Badge::pick;
        row.badgeText = QString::number(*row.pickNumber);
    } else if (row.rowNumber >= 10) {
        row.badge = SpotlightRowPresentation::Badge::number;
        row.badgeText = QString::number(row.rowNumber);
    } else {
        row.badge = SpotlightRowPresentation::Badge::shortcut;
        row.badgeText = KeyGlyphs::linuxText(QStringLiteral("⌘%1").arg(row.rowNumber));
    }

    if (item.kind == ItemKind::text && item.text)
        row.color = SmartDetector::detectColor(*item.text);
    // The kind is tested before the text, so an image that also carries text keeps its image line,
    // and at most one of the two titles is set. A file that has text shows that text rather than
    // its name.
    if (item.kind == ItemKind::image)
        row.imageTitle = item.sourceAppName && !item.sourceAppName->empty()
                             ? QString::fromStdString(*item.sourceAppName)
                             : QStringLiteral("Image");
    else if (item.text)
        row.title = spotlightRowTitle(*item.text);
    else if (item.kind == ItemKind::file)
        row.title = spotlightFileTitle(item);

    if (in.showTimestamps)
        row.relativeTime = QString::fromStdString(relativeTimeText(item, in.now));
    // A folder id that matches no tag leaves tagName unset, and the row has no capsule.
    if (item.folderID)
        for (const CustomTag& tag : in.tags)
            if (tag.id == *item.folderID)
                row.tagName = QString::fromStdString(tag.name);

    // A favourite whose file is missing shows only the warning.
    if (in.missingOnDisk)
        row.mark = SpotlightRowPresentation::Mark::missing;
    else if (item.isFavorite)
        row.mark = SpotlightRowPresentation::Mark::star;

    // Picked or highlighted wins over hover, and hover over a plain colour. A dimmed highlight was
    // already discounted above, so such a row can still look hovered.
    if (row.pickNumber || row.highlighted)
        row.style = SpotlightRowStyle::selected;
    else if (row.hovered)
        row.style = row.color ? SpotlightRowStyle::hoveredColor : SpotlightRowStyle::hovered;
    else if (row.color)
        row.style = SpotlightRowStyle::color;
    row.fallbackSymbol =
        item.kind == ItemKind::image ? QStringLiteral("photo") : QStringLiteral("doc.text");
    return row;
}

// The hoveredColor and color styles dereference `color`, so they must come with one;
// presentSpotlightRow picks them only when row.color is set.
SpotlightRowColors spotlightRowColors(SpotlightRowStyle style,
                                      const std::optional<DetectedColor>& color,
                                      const ThemePalette& palette) {
    switch (style) {
    case SpotlightRowStyle::selected:
        return {palette.selection(), withOpacity(palette.accent(), 0.35), 1.0};
    case SpotlightRowStyle::hoveredColor:
        return {palette.cardBackground(), detected(*color, 0.6), 1.2};
    case SpotlightRowStyle::hovered:
        return {palette.cardBackground(), withOpacity(palette.accent(), 0.2), 1.0};
    case SpotlightRowStyle::color:
        return {detected(*color, 0.12), detected(*color, 0.25), 1.0};
    case SpotlightRowStyle::plain:
        break;
    }
    return {Qt::transparent, Qt::transparent, 1.0};
}

} // namespace tandle
