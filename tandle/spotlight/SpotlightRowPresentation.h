#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "core/support/Date.h"
#include "core/text/DetectedColor.h"
#include "tandle/spotlight/SpotlightHUDState.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace tandle {

class ThemePalette;

// The first applicable of the five looks of a result row.
enum class SpotlightRowStyle { selected, hoveredColor, hovered, color, plain };

// Everything one result row draws, worked out from the item and the panel's state so that the
// delegate only paints it.
struct SpotlightRowPresentation {
    enum class Badge { pick, number, shortcut };
    enum class Mark { none, missing, star };

    int rowNumber = 1;
    std::optional<int> pickNumber; // pick order, 1-based
    bool highlighted = false;      // a dimmed highlight counts as none
    bool hovered = false;
    Badge badge = Badge::number;
    QString badgeText; // "3", "12", or the desktop's form of ⌘1 … ⌘9
    // First line of a text row: the first 80 characters, line feeds as spaces. A file row's is
    // its file's name. None for a text item without text.
    std::optional<QString> title;
    // First line of an image row ("photo.fill" and the source's name).
    std::optional<QString> imageTitle;
    std::optional<DetectedColor> color;
    std::optional<QString> relativeTime;
    std::optional<QString> tagName;
    Mark mark = Mark::none;
    SpotlightRowStyle style = SpotlightRowStyle::plain;
    QString fallbackSymbol; // when the source application has no icon
};

struct SpotlightRowInputs {
    const ClipboardItem& item;
    int index = 0; // 0-based position in displayedItems
    const SpotlightHUDState& state;
    bool showTimestamps = true;
    const std::vector<CustomTag>& tags;
    bool missingOnDisk = false;
    Date now;
};

SpotlightRowPresentation presentSpotlightRow(const SpotlightRowInputs& inputs);

// The first 80 user-perceived characters of a text, each "\n" replaced by a space.
QString spotlightRowTitle(const std::string& text);
// A file item's title: its file name, else its path, else "File".
QString spotlightFileTitle(const ClipboardItem& item);

struct SpotlightRowColors {
    QColor fill;
    QColor border;
    double borderWidth = 1.0;
};
SpotlightRowColors spotlightRowColors(SpotlightRowStyle style,
                                      const std::optional<DetectedColor>& color,
                                      const ThemePalette& palette);

} // namespace tandle
