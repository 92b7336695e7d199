/*
 * Rewrites the image's pixels in place under each pixelate or blur element, in list order. Every
 * box is first turned into a pixel region cut to the image; the cell size or blur radius then
 * follows the export's scale, so a mark keeps its look at other sizes.
 */
#include "core/annotation/AnnotationRedaction.h"

#include "core/image/GaussianBlur.h"
#include "core/image/Pixellate.h"

#include <algorithm>

namespace tandle::AnnotationRedaction {

// At scale 1 a 200 x 80 box gets cells of 20, a 50 x 40 box is raised to 12 and a 600 x 80 box is
// held to 30.
double cellSize(double width, double height, double s) {
    const double tenth = std::max(width, height) / 10.0;
    return std::min(std::max(tenth, smallestCell * s), largestCell * s);
}

int apply(const RgbaPixels& pixels, const std::vector<AnnotationElement>& elements,
          const AnnotationRenderGeometry::RenderScale& scale) {
    int applied = 0;
    for (const AnnotationElement& e : elements) {
        if (!isRedaction(e.tool))
            continue;
        const auto region = AnnotationRenderGeometry::redactionRegion(e.boundingRect(), scale,
                                                                      pixels.width, pixels.height);
        // A box too small or off the image is skipped and not counted.
        if (!region)
            continue;
        if (e.tool == AnnotationTool::pixelate) {
            // Sized and anchored by the whole box, even where the image's edge cuts it.
            const Rect bounds = e.boundingRect();
            const Point centre = scale.map({bounds.midX(), bounds.midY()});
            const double cell =
                cellSize(scale.sx * bounds.width(), scale.sy * bounds.height(), scale.s);
            pixellate(pixels, *region, cell, centre.x, centre.y);
        } else {
            gaussianBlur(pixels, *region, blurRadius * scale.s);
        }
        ++applied;
    }
    return applied;
}

} // namespace tandle::AnnotationRedaction
