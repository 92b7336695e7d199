#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tandle::bench {

// Grabs of one window over time, each a sample of its pixels, to tell when the window first
// showed the picture it settles on.
class PixelWatch {
public:
    PixelWatch(Display* display, Window window) : display_(display), window_(window) {}

    // Grabs the window now; `at` is the time the grab stands for.
    void grab(std::int64_t at);
    // The time of the first grab that shows (nearly) what the last one shows: a cursor's blink or
    // a late icon may differ in a few pixels. None before any grab.
    std::optional<std::int64_t> settledAt() const;
    // The time of the last grab that differs from the one before it in more than `leastPixels`
    // sampled pixels (more than a blinking cursor or one typed character changes); none when no
    // grab does.
    std::optional<std::int64_t> lastChangeAt(std::size_t leastPixels) const;

private:
    struct Grab {
        std::int64_t at;
        std::vector<unsigned long> sample;
    };
    Display* display_;
    Window window_;
    std::vector<Grab> grabs_;
};

} // namespace tandle::bench
