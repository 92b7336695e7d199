#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>

namespace tandle {

// Decodes images that come from the web (or from the link-preview files) without ever holding
// one at a size nobody asked for. QImage only: safe on worker threads.
class LinkImageDecoder {
public:
    static constexpr int maxSourceSide = 16384;
    static constexpr std::int64_t maxSourcePixels = 64'000'000;

    // The image scaled to at most `maxPixelDimension` on its long side, orientation applied.
    // Null when the bytes are no image, when their size cannot be read first, or when it is
    // beyond the source limits: an image that cannot be bounded is dropped, never kept whole.
    static QImage decode(const QByteArray& bytes, int maxPixelDimension);
    // An image already in memory scaled down to at most `maxPixelDimension`; smaller ones stay.
    static QImage downscale(const QImage& image, int maxPixelDimension);
    // The size a `size` image gets when its long side becomes at most `maxPixelDimension`.
    static QSize fittedSize(QSize size, int maxPixelDimension);
    static bool isWithinSourceLimits(QSize size);
};

} // namespace tandle
