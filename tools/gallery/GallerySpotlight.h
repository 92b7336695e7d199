#pragma once

#include <QString>

namespace tandle::gallery {

// The spotlight panel over the fixture history: the list with a hovered and a highlighted row,
// three picks with the multi-selection pane, the Tags category with its tag row, and a search.
// Returns the number of files that could not be written.
int saveSpotlightShots(const QString& stem, const QString& theme);
// The spotlight's preview pane on each kind of item: numbered text, JSON, colour, link card,
// file box, missing file, image inspector, inline editor, and the two empty states, into
// `stem`-spotlight-pane-*.png.
int saveSpotlightPaneShots(const QString& stem, const QString& theme);
// The preview of a 50 MB row: drawn once, as its history takes a while to make.
int saveSpotlightHugeRowShot(const QString& stem, const QString& theme);

} // namespace tandle::gallery
