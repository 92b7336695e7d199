/*
 * Pixellates part of an image in place by averaging. The clipped region is cut into runs of
 * columns and runs of rows, and a row run paired with a column run makes one cell. A cell is
 * summed in full before it is overwritten, and cells do not overlap, so no copy of the image is
 * needed.
 */
#include "core/image/Pixellate.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace tandle {

namespace {

struct Run {
    int begin;
    int end; // one past the last pixel
};

// The pixels [begin, begin + count) split where their centres cross a cell edge.
std::vector<Run> cellRuns(int begin, int count, double cellSize, double anchor) {
    std::vector<Run> runs;
    long long current = 0;
    for (int i = begin; i < begin + count; ++i) {
        // A pixel's centre is i + 0.5. With size 2.5 and anchor 0, pixels 0 and 1 give cell 0 and
        // pixels 2 to 4 give cell 1, so widths go 2, 3. Truncating instead of floor would merge
        // the cells on both sides of the anchor.
        const auto cell = static_cast<long long>(std::floor((i + 0.5 - anchor) / cellSize));
        // The first pixel may lie in cell 0, the starting value of `current`, so emptiness is
        // tested as well; back() needs a run to exist.
        if (runs.empty() || cell != current) {
            runs.push_back({i, i + 1});
            current = cell;
        } else {
            runs.back().end = i + 1;
        }
    }
    return runs;
}

} // namespace

void pixellate(const RgbaPixels& pixels, PixelRect region, double cellSize, double centreX,
               double centreY) {
    region = clippedTo(region, pixels.width, pixels.height);
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (region.isEmpty() || !(cellSize > 0) || !std::isfinite(cellSize))
        return;
    const auto columns = cellRuns(region.x, region.width, cellSize, centreX);
    const auto rows = cellRuns(region.y, region.height, cellSize, centreY);
    for (const Run& r : rows) {
        for (const Run& c : columns) {
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = r.begin; y < r.end; ++y) {
                const std::uint8_t* p = pixels.pixel(c.begin, y);
                for (int x = c.begin; x < c.end; ++x, p += 4)
                    for (int k = 0; k < 4; ++k)
                        sum[k] += p[k];
            }
            const std::uint64_t count = static_cast<std::uint64_t>(r.end - r.begin) *
                                        static_cast<std::uint64_t>(c.end - c.begin);
            std::uint8_t mean[4];
            // Adding half the count rounds to the nearest value: a sum of 7 over 2 pixels gives (7
            // + 1) / 2 = 4. The count is at least 1 because a run holds at least one pixel.
            for (int k = 0; k < 4; ++k)
                mean[k] = static_cast<std::uint8_t>((sum[k] + count / 2) / count);
            for (int y = r.begin; y < r.end; ++y) {
                std::uint8_t* p = pixels.pixel(c.begin, y);
                for (int x = c.begin; x < c.end; ++x, p += 4)
                    for (int k = 0; k < 4; ++k)
                        p[k] = mean[k];
            }
        }
    }
}

} // namespace tandle
