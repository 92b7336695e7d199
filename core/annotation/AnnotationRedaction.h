#pragma once

#include "core/annotation/AnnotationElement.h"
#include "core/annotation/AnnotationRenderGeometry.h"
#include "core/image/RgbaPixels.h"

#include <vector>

// The first pass of an export: the pixelate and blur marks applied to the image's own pixels, in
// document order, so a later redaction works on the result of an earlier one. Every other mark is
// drawn afterwards, so no redaction ever hides one.
namespace tandle::AnnotationRedaction {

// At scale 1: the blur's standard deviation and the bounds of a pixel cell, in pixels.
inline constexpr double blurRadius = 24;
inline constexpr double smallestCell = 12;
inline constexpr double largestCell = 30;

// A tenth of the box's longer side in pixels, kept between the smallest and largest cell at
// scale s.
double cellSize(double width, double height, double s);

// Applies every redaction of `elements` to `pixels` (the whole image, W x H, premultiplied),
// whose marks are in canvas points of the given scale. Returns how many were applied.
int apply(const RgbaPixels& pixels, const std::vector<AnnotationElement>& elements,
          const AnnotationRenderGeometry::RenderScale& scale);

} // namespace tandle::AnnotationRedaction
