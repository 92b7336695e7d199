#pragma once

#include <QString>

namespace tandle::gallery {

// Draws the preview window on a text with a link, a link alone (its card fed a prepared
// record), a picture, a file (also one with a long name), a text being edited and no item,
// with `theme` chosen, into `stem`-preview-*.png; returns how many pictures could not be
// written.
int savePreviewShots(const QString& stem, const QString& theme);

} // namespace tandle::gallery
