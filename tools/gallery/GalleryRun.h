#pragma once

#include <QString>

namespace tandle::gallery {

// Draws every picture of the gallery into `out` (made when missing); the number of pictures that
// could not be written.
int renderGallery(const QString& out);

} // namespace tandle::gallery
