/*
 * Turns image bytes into a QImage of bounded size. The size is read and checked before any pixels
 * are decoded, the reader is asked to scale while it reads, and a last pass shrinks a result that
 * is still too large. The functions share no state.
 */
#include "tandle/links/LinkImageDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace tandle {

// Never enlarges. At a limit of 1200, 4000x3000 becomes 1200x900, and 5000x2 becomes 1200x1: the
// short side would round to 0, which is no image.
QSize LinkImageDecoder::fittedSize(QSize size, int maxPixelDimension) {
    const int longSide = std::max(size.width(), size.height());
    if (longSide <= maxPixelDimension)
        return size;
    const double scale = double(maxPixelDimension) / longSide;
    return {std::max(1, qRound(size.width() * scale)), std::max(1, qRound(size.height() * scale))};
}

// Both limits are needed: a square at the side limit would have about 268 million pixels.
// 8000x8000 is exactly at the pixel limit and passes.
bool LinkImageDecoder::isWithinSourceLimits(QSize size) {
    return size.isValid() && !size.isEmpty() && size.width() <= maxSourceSide &&
           size.height() <= maxSourceSide &&
           std::int64_t(size.width()) * size.height() <= maxSourcePixels;
}

QImage LinkImageDecoder::decode(const QByteArray& bytes, int maxPixelDimension) {
    if (bytes.isEmpty() || maxPixelDimension <= 0)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Our own limits decide; Qt's global allocation limit would only stop larger ones.
    reader.setAllocationLimit(0);
    const QSize full = reader.size();
    if (!isWithinSourceLimits(full))
        return {};
    // The long side stays the long side whatever the rotation, so scale before orienting.
    const QSize target = fittedSize(full, maxPixelDimension);
    if (target != full)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(1.0);
    // Returns the image unchanged when the reader already delivered the target size.
    return downscale(image, maxPixelDimension);
}

QImage LinkImageDecoder::downscale(const QImage& image, int maxPixelDimension) {
    if (image.isNull() || std::max(image.width(), image.height()) <= maxPixelDimension)
        return image;
    return image.scaled(fittedSize(image.size(), maxPixelDimension), Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

} // namespace tandle
