#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tandle {

// A view of someone else's 8-bit pixels of four channels, rows from the top. The operations on
// it treat the four channels alike, so they serve RGBA or BGRA, premultiplied or not; averaging
// premultiplied pixels is what keeps transparent edges from bleeding colour.
struct RgbaPixels {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerRow = 0;

    std::uint8_t* row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * bytesPerRow; }
    std::uint8_t* pixel(int x, int y) const { return row(y) + static_cast<std::ptrdiff_t>(x) * 4; }
};

// A rectangle of whole pixels, origin at the top left.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The part of `rect` inside a width x height image; empty when none is.
inline PixelRect clippedTo(const PixelRect& rect, int width, int height) {
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.width, width);
    const int y1 = std::min(rect.y + rect.height, height);
    if (x1 <= x0 || y1 <= y0)
        return PixelRect{};
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace tandle
