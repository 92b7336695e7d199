#pragma once

#include <QString>

namespace tandle::gallery {

// Draws the side dock over the fixture history at the left edge (plain and in selection mode)
// and at the bottom edge, with `theme` chosen, into `stem`-dock-*.png; returns how many
// pictures could not be written.
int saveDockShots(const QString& stem, const QString& theme);

} // namespace tandle::gallery
