#pragma once

#include "core/annotation/AnnotationElement.h"
#include "core/support/Geometry.h"

#include <QImage>

#include <optional>
#include <vector>

namespace tandle {

// Turns an image and the marks drawn on it into the image that leaves the editor: first the
// pixelate and blur marks change the image's own pixels, then the pending crop box cuts it, then
// every other mark is drawn on top in document order, at the image's full resolution (marks are
// in canvas points; the display size says how large the canvas showed the image). The input is
// never changed. A null QImage means "nothing". Main thread only: it draws text.
class ImageAnnotationRenderer {
public:
    ImageAnnotationRenderer() = delete;

    // The exported image: premultiplied RGBA, the crop's size in pixels, and as many pixels per
    // point as the input had (at least 1). No display size means one pixel per point.
    static QImage render(const QImage& image, const std::vector<AnnotationElement>& elements,
                         std::optional<Rect> cropRect, std::optional<Size> displaySize);

    // The image's pixels as premultiplied RGBA, or null for an image without any.
    static QImage bitmap(const QImage& image);

    // The part of the image inside a rectangle of its pixels, held to the image and at least
    // 1 x 1 pixel, with the image's pixels per point; null only for an image without pixels.
    static QImage crop(const QImage& image, const Rect& pixelRect);
};

} // namespace tandle
