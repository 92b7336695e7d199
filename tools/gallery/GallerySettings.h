#pragma once

#include <QString>

namespace tandle::gallery {

// Draws the settings window's four tabs and the open icon chooser, with `theme` chosen, into
// `stem`-settings-*.png; returns how many pictures could not be written.
int saveSettingsShots(const QString& stem, const QString& theme);

} // namespace tandle::gallery
