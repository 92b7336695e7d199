/*
 * Turns the alpha of an image into a soft picture in one colour, of the same size. Alpha is read
 * as coverage from 0 to 1, smoothed by a pass along the rows and one along the columns, then
 * tinted. A Gaussian is separable, so the two passes equal a full two-dimensional blur with far
 * fewer multiplications.
 */
#include "widget/GaussianBlur.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tandle::widget {

namespace {

// The curve is cut off at three sigma, rounded up: sigma 4 gives a reach of 12 and 25 weights.
// Sigma must be above zero, as it is a divisor. Dividing by the sum makes the weights add up to 1,
// so the inside of a large shape keeps its full coverage.
std::vector<double> kernel(double sigma) {
    const int reach = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> weights(size_t(2 * reach + 1));
    double sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-(i * i) / (2 * sigma * sigma));
        weights[size_t(i + reach)] = w;
        sum += w;
    }
    for (double& w : weights)
        w /= sum;
    return weights;
}

// One pass along rows (step 1) or columns (step width) of a plane of coverage values.
std::vector<double> pass(const std::vector<double>& in, int width, int height, bool rows,
                         const std::vector<double>& weights) {
    const int reach = int(weights.size() / 2);
    std::vector<double> out(in.size(), 0.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double acc = 0;
            for (int k = -reach; k <= reach; ++k) {
                const int sx = rows ? x + k : x;
                const int sy = rows ? y : y + k;
                // Pixels beyond the edge count as clear and their weight isn't shared out, so a
                // shape that touches the edge fades there.
                if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                    continue;
                acc += weights[size_t(k + reach)] * in[size_t(sy * width + sx)];
            }
            out[size_t(y * width + x)] = acc;
        }
    }
    return out;
}

} // namespace

QImage blurredMask(const QImage& shape, double sigma, const QColor& color) {
    // The fixed 32-bit format is what lets the scan lines be read as QRgb below.
    const QImage source = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    std::vector<double> coverage(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width; ++x)
            coverage[size_t(y * width + x)] = qAlpha(line[x]) / 255.0;
    }
    if (sigma > 0) {
        const std::vector<double> weights = kernel(sigma);
        coverage =
            pass(pass(coverage, width, height, true, weights), width, height, false, weights);
    }
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(shape.devicePixelRatio());
    const double alpha = color.alphaF();
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Coverage 0.5 with a black of alpha 0.25 gives a = 0.125 and a stored alpha of 32.
            // The colour channels are multiplied by a too, as the premultiplied format requires.
            const double a = std::clamp(coverage[size_t(y * width + x)] * alpha, 0.0, 1.0);
            line[x] = qRgba(int(std::lround(color.redF() * a * 255)),
                            int(std::lround(color.greenF() * a * 255)),
                            int(std::lround(color.blueF() * a * 255)), int(std::lround(a * 255)));
        }
    }
    return result;
}

} // namespace tandle::widget
