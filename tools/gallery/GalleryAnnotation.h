#pragma once

#include <QString>

namespace tandle::gallery {

// The annotation canvas over a made-up screenshot: a set of marks, a selection with handles, a
// group selection, the crop overlay (also near the bottom and on a narrow picture) and a callout
// being typed (also in a corner), saved as `stem`-annotation-*.png.
// Returns the number of files that could not be written.
int saveAnnotationShots(const QString& stem);

} // namespace tandle::gallery
