#pragma once

#include <QImage>

namespace tandle::widget {

// Blurs the alpha of a premultiplied image of one colour with a Gaussian of standard
// deviation `sigma` device pixels; the colour is taken from `color`. The image should leave
// about 3 sigma of clear margin around its shape.
QImage blurredMask(const QImage& shape, double sigma, const QColor& color);

} // namespace tandle::widget
