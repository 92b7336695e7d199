#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/look/ThemePalette.h"

#include <QColor>
#include <QString>

#include <optional>

namespace tandle::inline_row {

// Sizes of a compact list row, in logical pixels.
inline constexpr int horizontalInset = 8;
inline constexpr int verticalInset = 5;
inline constexpr int spacing = 8;
inline constexpr double cornerRadius = 6;
inline constexpr int previewLimit = 200;

// The fill and edge of a row: the highlight or staging wins, then a detected colour, then hover.
struct RowLook {
    QColor background; // transparent for none
    QColor border;
    double borderWidth = 1;
};
RowLook rowLook(const ClipboardItem& item, bool selected, bool staged, bool hovered,
                const ThemePalette& palette);

// A colour written in a text item's text (the whole text), as an sRGB colour with its alpha.
std::optional<QColor> swatchColor(const ClipboardItem& item);
// A text item's text holds a web link (shown as a link mark when it holds no colour).
bool hasLink(const ClipboardItem& item);

// The leading badge: the staging position, else the shortcut hint ("⌘3" under 10, "12" after).
struct Badge {
    QString text;
    bool isStagingNumber = false;
    bool isShortcut = false; // rows 1 to 9: chosen by ⌘1 to ⌘9
};
Badge badge(int index, std::optional<int> stagingPosition);

// One line of a text item: its first 200 characters, line breaks as spaces, trimmed.
QString previewText(const ClipboardItem& item);
// "Screenshot" for an image taken from a screenshot file, else "Image".
QString imageLabel(const ClipboardItem& item);
// The file's name, else its path, else "Video" or "File".
QString fileLabel(const ClipboardItem& item);
// "video.fill" for a video file, else "doc.fill".
QString fileSymbol(const ClipboardItem& item);
// The byte count of a file item, in the file manager's style; empty without one.
QString fileSizeText(const ClipboardItem& item);
// The Return glyph shows on the highlighted row unless it is staged.
inline bool showsReturnGlyph(bool selected, bool staged) {
    return selected && !staged;
}

} // namespace tandle::inline_row
