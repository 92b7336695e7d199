#pragma once

#include <array>

namespace tandle {

// A timing curve with its duration: the classic cubic-Bézier eases and a damped spring. Pure
// arithmetic, so views and tests agree on every frame.
class MotionCurve {
public:
    // Slow at both ends: the cubic Bézier (0.42, 0) (0.58, 1).
    static MotionCurve easeInOut(double seconds);
    // Fast start, gentle landing: the cubic Bézier (0, 0) (0.58, 1).
    static MotionCurve easeOut(double seconds);
    // A spring released from rest at 0 towards 1. `response` is the undamped period in seconds,
    // `dampingFraction` 1 for no overshoot and less for a little bounce. It lasts until the
    // motion is within 0.1 % of its target.
    static MotionCurve spring(double response, double dampingFraction);

    double seconds() const { return seconds_; }
    bool isSpring() const { return kind_ == Kind::spring; }
    // The Bézier's two inner control points (x1, y1, x2, y2); meaningless for a spring.
    std::array<double, 4> controlPoints() const { return {x1_, y1_, x2_, y2_}; }
    // The eased value at `progress` (0 at the start, 1 at the end of `seconds()`). Eases stay
    // within [0, 1]; a spring may overshoot. Values outside [0, 1] are clamped to the ends.
    double valueAt(double progress) const;

private:
    enum class Kind { bezier, spring };
    MotionCurve(Kind kind, double seconds) : kind_(kind), seconds_(seconds) {}

    double bezierAt(double x) const;
    double springAt(double seconds) const;

    Kind kind_;
    double seconds_;
    // Bézier control points (x1, y1) (x2, y2).
    double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
    // Spring: angular frequency and damping ratio.
    double omega_ = 0, zeta_ = 1;
};

} // namespace tandle
