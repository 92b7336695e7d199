/*
 * Works on a bitmap whose pixel ratio is 1, so redaction, cutting and painting share plain pixel
 * coordinates, and puts the input's ratio back on the result at the end. Redaction runs on the
 * whole image ahead of the cut, while the painter draws on the cut piece. A step that yields no
 * image ends the work with a null one.
 */
#include "tandle/annotation/ImageAnnotationRenderer.h"

#include "core/annotation/AnnotationRedaction.h"
#include "core/annotation/AnnotationRenderGeometry.h"
#include "tandle/annotation/AnnotationPainter.h"

#include <QPainter>

#include <algorithm>

namespace tandle {

namespace {

// Every render works on this layout: 8 bits a channel, premultiplied, alpha last.
constexpr QImage::Format renderFormat = QImage::Format_RGBA8888_Premultiplied;

// A view into the image's own buffer, with rows bytesPerLine apart; it holds while the image lives
// and keeps that buffer.
RgbaPixels pixelsOf(QImage& image) {
    return RgbaPixels{image.bits(), image.width(), image.height(), image.bytesPerLine()};
}

qreal pixelsPerPoint(const QImage& image) {
    return std::max<qreal>(image.devicePixelRatio(), 1);
}

} // namespace

QImage ImageAnnotationRenderer::bitmap(const QImage& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return {};
    QImage pixels = image.convertToFormat(renderFormat);
    pixels.setDevicePixelRatio(1);
    return pixels;
}

QImage ImageAnnotationRenderer::render(const QImage& image,
                                       const std::vector<AnnotationElement>& elements,
                                       std::optional<Rect> cropRect,
                                       std::optional<Size> displaySize) {
    QImage pixels = bitmap(image);
    if (pixels.isNull())
        return {};
    const int width = pixels.width();
    const int height = pixels.height();
    const auto scale = AnnotationRenderGeometry::renderScale(width, height, displaySize);

    // convertToFormat may hand back the input's own data; writing detaches it first.
    AnnotationRedaction::apply(pixelsOf(pixels), elements, scale);

    const PixelRect cut = AnnotationRenderGeometry::exportCropRect(cropRect, width, height, scale);
    QImage output = pixels.copy(cut.x, cut.y, cut.width, cut.height);
    if (output.isNull())
        return {};
    {
        QPainter painter(&output);
        if (!painter.isActive())
            return {};
        // Marks keep their place on the uncut image, so the cut's corner is moved to the origin:
        // with a cut at 100, 50 a mark at pixel 120, 80 lands on 20, 30.
        painter.translate(-cut.x, -cut.y);
        const AnnotationPainter marks(AnnotationPainter::Target::image, scale);
        for (const AnnotationElement& e : elements)
            marks.draw(painter, e);
    }
    // Set after the painter is gone: a ratio of 2 during painting would make QPainter scale the
    // marks a second time.
    output.setDevicePixelRatio(pixelsPerPoint(image));
    return output;
}

QImage ImageAnnotationRenderer::crop(const QImage& image, const Rect& pixelRect) {
    const QImage pixels = bitmap(image);
    if (pixels.isNull())
        return {};
    const PixelRect r =
        AnnotationRenderGeometry::clampedPixelRect(pixelRect, pixels.width(), pixels.height());
    QImage cut = pixels.copy(r.x, r.y, r.width, r.height);
    if (cut.isNull())
        return {};
    cut.setDevicePixelRatio(pixelsPerPoint(image));
    return cut;
}

} // namespace tandle
