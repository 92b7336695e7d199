#pragma once

#include "tandle/look/MotionCurve.h"

#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

#include <functional>
#include <memory>

namespace tandle {

// One animated number drawn by a view: `animateTo` moves it from where it is now to a target
// along a curve, calling `apply` with each frame's value on the main thread. The state a view
// draws from changes at once; only the drawing follows, so no input or paste waits for it.
class MotionValue {
public:
    // The animation lives as a child of `owner`; `apply` is called with every new value.
    MotionValue(QObject* owner, std::function<void(double)> apply, double initial = 0.0);
    ~MotionValue();
    MotionValue(const MotionValue&) = delete;
    MotionValue& operator=(const MotionValue&) = delete;

    // Starts from the value shown now, so a change in the middle of a motion carries on from
    // there. Animating to the value already targeted does nothing.
    void animateTo(double target, const MotionCurve& curve);
    // Sets the value at once, stopping any motion.
    void jumpTo(double value);
    // Ends a running motion at its target now.
    void finish() { jumpTo(target_); }

    double value() const { return value_; }
    double target() const { return target_; }
    bool isRunning() const;

private:
    void set(double value);

    std::function<void(double)> apply_;
    QPointer<QVariantAnimation> animation_;
    double value_;
    double from_;
    double target_;
    std::unique_ptr<MotionCurve> curve_;
};

// The colour `t` of the way from `a` to `b`, every channel and the opacity; `t` is clamped to
// [0, 1], so a spring's overshoot never leaves the two colours.
QColor mixColors(const QColor& a, const QColor& b, double t);

// Fades `widget` in from transparent along an ease; the fade's effect is removed at the end, so
// the widget draws as before. A widget already fading starts over.
void fadeIn(QWidget* widget, const MotionCurve& curve);

// Qt's easing curve for an ease, for property animations Qt runs itself. A spring has no Qt
// form: animate it with MotionValue.
QEasingCurve easingCurveOf(const MotionCurve& curve);

// The motions the views share, by what they show.
namespace motions {
inline MotionCurve categoryChange() {
    return MotionCurve::spring(0.25, 0.82);
}
inline MotionCurve tagSelection() {
    return MotionCurve::easeInOut(0.15);
}
inline MotionCurve previewModeSwitch() {
    return MotionCurve::easeInOut(0.15);
}
inline MotionCurve previewZoom() {
    return MotionCurve::easeInOut(0.18);
}
inline MotionCurve previewMessage() {
    return MotionCurve::easeInOut(0.15);
}
inline MotionCurve toastIn() {
    return MotionCurve::easeOut(0.18);
}
inline MotionCurve toastOut() {
    return MotionCurve::easeOut(0.25);
}
inline MotionCurve onboardingStep() {
    return MotionCurve::easeInOut(0.2);
}
inline MotionCurve onboardingDots() {
    return MotionCurve::spring(0.3, 0.7);
}
inline MotionCurve panelMove() {
    return MotionCurve::easeInOut(0.22);
}
inline MotionCurve undoFlash() {
    return MotionCurve::spring(0.22, 0.6);
}
inline MotionCurve storageLegend() {
    return MotionCurve::easeInOut(0.2);
}
} // namespace motions

} // namespace tandle
