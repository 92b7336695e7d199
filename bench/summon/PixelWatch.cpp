#include "PixelWatch.h"

#include <X11/Xutil.h>

namespace tandle::bench {

namespace {

// Every third pixel in each direction: enough to see a panel's rows, small enough to keep many.
constexpr int step = 3;
// The share of sampled pixels, in percent, that must match the last grab.
constexpr std::size_t sameShare = 98;

// A window that goes away between its map and a grab is no reason to end the run.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

void PixelWatch::grab(std::int64_t at) {
    const auto previous = XSetErrorHandler(ignoreErrors);
    Window root;
    int x, y;
    unsigned width = 0, height = 0, border, depth;
    XImage* image = nullptr;
    if (XGetGeometry(display_, window_, &root, &x, &y, &width, &height, &border, &depth))
        image = XGetImage(display_, window_, 0, 0, width, height, AllPlanes, ZPixmap);
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (!image)
        return;
    std::vector<unsigned long> sample;
    sample.reserve(std::size_t(image->width / step + 1) * std::size_t(image->height / step + 1));
    for (int row = 0; row < image->height; row += step)
        for (int column = 0; column < image->width; column += step)
            sample.push_back(XGetPixel(image, column, row) & 0xffffff);
    XDestroyImage(image);
    grabs_.push_back({at, std::move(sample)});
}

std::optional<std::int64_t> PixelWatch::settledAt() const {
    if (grabs_.empty())
        return std::nullopt;
    const auto& last = grabs_.back().sample;
    for (const auto& grab : grabs_) {
        if (grab.sample.size() != last.size())
            continue;
        std::size_t same = 0;
        for (std::size_t i = 0; i < last.size(); ++i)
            same += grab.sample[i] == last[i] ? 1 : 0;
        if (same * 100 >= last.size() * sameShare)
            return grab.at;
    }
    return grabs_.back().at;
}

std::optional<std::int64_t> PixelWatch::lastChangeAt(std::size_t leastPixels) const {
    for (std::size_t g = grabs_.size(); g > 1; --g) {
        const auto& now = grabs_[g - 1].sample;
        const auto& before = grabs_[g - 2].sample;
        std::size_t changed = now.size() == before.size() ? 0 : leastPixels + 1;
        for (std::size_t i = 0; i < now.size() && i < before.size(); ++i)
            changed += now[i] != before[i] ? 1 : 0;
        if (changed > leastPixels)
            return grabs_[g - 1].at;
    }
    return std::nullopt;
}

} // namespace tandle::bench
