#pragma once

#include <QString>

namespace tandle::gallery {

// The toast with short and long messages, and the New Tag prompt over the popover that asks for
// it, saved as `stem`-toast-*.png and `stem`-new-tag.png. Returns the number of files that
// could not be written.
int saveToastAndPromptShots(const QString& stem, const QString& theme);

} // namespace tandle::gallery
