#include "core/image/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tandle {

namespace {

constexpr int boxPasses = 3;

// One box pass along a line of n four-channel pixels; beyond its ends the line repeats its end
// pixels. Only pixels at least the remaining reach away from the ends are used afterwards.
void boxLine(const float* in, float* out, int n, int r) {
    if (r == 0) {
        std::copy(in, in + static_cast<std::ptrdiff_t>(n) * 4, out);
        return;
    }
    const auto at = [n](int i) { return std::clamp(i, 0, n - 1) * 4; };
    const float inverse = 1.0f / static_cast<float>(2 * r + 1);
    float acc[4] = {0, 0, 0, 0};
    for (int k = -r; k <= r; ++k)
        for (int c = 0; c < 4; ++c)
            acc[c] += in[at(k) + c];
    for (int i = 0; i < n; ++i) {
        const int add = at(i + r + 1);
        const int drop = at(i - r);
        for (int c = 0; c < 4; ++c) {
            out[i * 4 + c] = acc[c] * inverse;
            acc[c] += in[add + c] - in[drop + c];
        }
    }
}

// One box pass down the columns of a rows x rowFloats block, a whole row at a time so that
// memory is read in order.
void boxColumns(const std::vector<float>& in, std::vector<float>& out, int rows,
                std::size_t rowFloats, int r) {
    if (r == 0) {
        out = in;
        return;
    }
    const auto row = [&](const std::vector<float>& v, int y) {
        return v.data() + static_cast<std::size_t>(std::clamp(y, 0, rows - 1)) * rowFloats;
    };
    const float inverse = 1.0f / static_cast<float>(2 * r + 1);
    std::vector<float> acc(rowFloats, 0.0f);
    for (int k = -r; k <= r; ++k) {
        const float* p = row(in, k);
        for (std::size_t i = 0; i < rowFloats; ++i)
            acc[i] += p[i];
    }
    for (int y = 0; y < rows; ++y) {
        float* o = out.data() + static_cast<std::size_t>(y) * rowFloats;
        const float* add = row(in, y + r + 1);
        const float* drop = row(in, y - r);
        for (std::size_t i = 0; i < rowFloats; ++i) {
            o[i] = acc[i] * inverse;
            acc[i] += add[i] - drop[i];
        }
    }
}

} // namespace

std::array<int, 3> gaussianBoxRadii(double sigma) {
    if (!(sigma > 0) || !std::isfinite(sigma))
        return {0, 0, 0};
    // Widths wl and wl + 2 (both odd), m boxes of the smaller, so the variances add up to sigma².
    const double n = boxPasses;
    const double variance = sigma * sigma;
    int lower = static_cast<int>(std::floor(std::sqrt(12 * variance / n + 1)));
    if (lower % 2 == 0)
        --lower;
    const double m = std::round((12 * variance - n * lower * lower - 4 * n * lower - 3 * n) /
                                (-4.0 * lower - 4));
    std::array<int, 3> radii{};
    for (int i = 0; i < boxPasses; ++i) {
        const int width = i < m ? lower : lower + 2;
        radii[static_cast<std::size_t>(i)] = std::max((width - 1) / 2, 0);
    }
    return radii;
}

void gaussianBlur(const RgbaPixels& pixels, PixelRect region, double sigma) {
    region = clippedTo(region, pixels.width, pixels.height);
    const auto radii = gaussianBoxRadii(sigma);
    const int reach = radii[0] + radii[1] + radii[2];
    if (region.isEmpty() || reach == 0)
        return;

    // The region grown by the reach of the three passes, read with the image's edges repeated:
    // blurred across each row first, keeping only the region's columns.
    const int w = region.width;
    const int rows = region.height + 2 * reach;
    const int lineLength = w + 2 * reach;
    const std::size_t rowFloats = static_cast<std::size_t>(w) * 4;
    std::vector<float> block(static_cast<std::size_t>(rows) * rowFloats);
    std::vector<float> line(static_cast<std::size_t>(lineLength) * 4);
    std::vector<float> scratch(line.size());
    for (int j = 0; j < rows; ++j) {
        const int y = std::clamp(region.y - reach + j, 0, pixels.height - 1);
        const std::uint8_t* source = pixels.row(y);
        for (int i = 0; i < lineLength; ++i) {
            const int x = std::clamp(region.x - reach + i, 0, pixels.width - 1);
            for (int c = 0; c < 4; ++c)
                line[static_cast<std::size_t>(i) * 4 + c] = source[x * 4 + c];
        }
        for (const int r : radii) {
            boxLine(line.data(), scratch.data(), lineLength, r);
            std::swap(line, scratch);
        }
        std::copy(line.begin() + reach * 4, line.begin() + (reach + w) * 4,
                  block.begin() + static_cast<std::ptrdiff_t>(j * rowFloats));
    }

    std::vector<float> other(block.size());
    for (const int r : radii) {
        boxColumns(block, other, rows, rowFloats, r);
        std::swap(block, other);
    }

    for (int j = 0; j < region.height; ++j) {
        const float* blurred = block.data() + static_cast<std::size_t>(j + reach) * rowFloats;
        std::uint8_t* target = pixels.pixel(region.x, region.y + j);
        for (std::size_t i = 0; i < rowFloats; ++i)
            target[i] = static_cast<std::uint8_t>(std::clamp(blurred[i] + 0.5f, 0.0f, 255.0f));
    }
}

} // namespace tandle
