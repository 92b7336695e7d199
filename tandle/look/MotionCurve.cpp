#include "tandle/look/MotionCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tandle {

namespace {

// Where a spring counts as settled: within this fraction of its distance.
constexpr double settledWithin = 0.001;

double cubic(double a, double b, double t) {
    // One coordinate of a Bézier from 0 to 1 with control values a and b.
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

double cubicSlope(double a, double b, double t) {
    const double u = 1 - t;
    return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}

} // namespace

MotionCurve MotionCurve::easeInOut(double seconds) {
    MotionCurve c(Kind::bezier, seconds);
    c.x1_ = 0.42, c.y1_ = 0, c.x2_ = 0.58, c.y2_ = 1;
    return c;
}

MotionCurve MotionCurve::easeOut(double seconds) {
    MotionCurve c(Kind::bezier, seconds);
    c.x1_ = 0, c.y1_ = 0, c.x2_ = 0.58, c.y2_ = 1;
    return c;
}

MotionCurve MotionCurve::spring(double response, double dampingFraction) {
    const double omega = 2 * std::numbers::pi / std::max(response, 0.001);
    const double zeta = std::clamp(dampingFraction, 0.01, 1.0);
    // The envelope e^(-ζωt) bounds the distance left; a critically damped spring also carries a
    // (1 + ωt) factor, which a few more envelope decays cover.
    double seconds = -std::log(settledWithin) / (zeta * omega);
    if (zeta >= 1.0)
        seconds *= 1.5;
    MotionCurve c(Kind::spring, seconds);
    c.omega_ = omega;
    c.zeta_ = zeta;
    return c;
}

double MotionCurve::valueAt(double progress) const {
    if (!(progress > 0))
        return 0;
    if (progress >= 1)
        return 1;
    return kind_ == Kind::bezier ? bezierAt(progress) : springAt(progress * seconds_);
}

double MotionCurve::bezierAt(double x) const {
    // Solve x(t) = x by Newton's method, falling back to bisection where the slope is flat.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        const double error = cubic(x1_, x2_, t) - x;
        if (std::abs(error) < 1e-7)
            return cubic(y1_, y2_, t);
        const double slope = cubicSlope(x1_, x2_, t);
        if (std::abs(slope) < 1e-6)
            break;
        t -= error / slope;
    }
    double lo = 0, hi = 1;
    t = x;
    for (int i = 0; i < 40; ++i) {
        const double value = cubic(x1_, x2_, t);
        if (std::abs(value - x) < 1e-7)
            break;
        (value < x ? lo : hi) = t;
        t = (lo + hi) / 2;
    }
    return cubic(y1_, y2_, t);
}

double MotionCurve::springAt(double t) const {
    const double decay = std::exp(-zeta_ * omega_ * t);
    if (zeta_ >= 1.0)
        return 1 - decay * (1 + omega_ * t);
    const double damped = omega_ * std::sqrt(1 - zeta_ * zeta_);
    return 1 - decay * (std::cos(damped * t) + zeta_ * omega_ / damped * std::sin(damped * t));
}

} // namespace tandle
