#pragma once

#include <QString>

namespace tandle::gallery {

// Draws the compact list panel over the fixture history (the list, a typed and a selected query,
// the staging footer, a category with no rows, no matches) with `theme` chosen, into
// `stem`-compact-*.png; returns how many pictures could not be written.
int saveCompactShots(const QString& stem, const QString& theme, bool classic);

} // namespace tandle::gallery
