/*
 * Moves numbers, widget opacity and colours along motion curves. MotionValue lets a
 * QVariantAnimation run plain progress from 0 to 1 and maps it through its own curve between from_
 * and target_, handing each result to the apply callback. fadeIn instead leaves the easing to Qt,
 * with the curve that easingCurveOf converts.
 */
#include "tandle/look/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>

namespace tandle {

MotionValue::MotionValue(QObject* owner, std::function<void(double)> apply, double initial)
    : apply_(std::move(apply)), animation_(new QVariantAnimation(owner)), value_(initial),
      from_(initial), target_(initial) {
    // The curve is applied here: Qt's easing curves cannot carry a spring's parameters.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    QObject::connect(animation_, &QVariantAnimation::valueChanged, animation_,
                     [this](const QVariant& progress) {
                         // There is no curve until the first animateTo. A spring may give more
                         // than 1 here, which carries the value past the target; the finished
                         // handler then sets the target exactly.
                         if (curve_)
                             set(from_ + (target_ - from_) * curve_->valueAt(progress.toDouble()));
                     });
    QObject::connect(animation_, &QVariantAnimation::finished, animation_,
                     [this] { set(target_); });
}

MotionValue::~MotionValue() {
    // The owner may outlive this value: the animation must not call back into it.
    if (!animation_)
        return;
    QObject::disconnect(animation_, nullptr, nullptr, nullptr);
    animation_->stop();
    animation_->deleteLater();
}

// Each new target starts from value_, so turning back from 0.6 on the way to 1 runs from 0.6 to 0.
// The curve is stored before start(), because the value handler reads it. If the animation has
// gone with its owner, the value jumps instead.
void MotionValue::animateTo(double target, const MotionCurve& curve) {
    if (target == target_ && (isRunning() || value_ == target))
        return;
    if (!animation_)
        return jumpTo(target);
    animation_->stop();
    from_ = value_;
    target_ = target;
    curve_ = std::make_unique<MotionCurve>(curve);
    if (curve.seconds() <= 0 || from_ == target_) {
        set(target_);
        return;
    }
    animation_->setDuration(std::max(1, int(curve.seconds() * 1000)));
    animation_->start();
}

void MotionValue::jumpTo(double value) {
    if (animation_)
        animation_->stop();
    // With both ends equal, the interpolation could give nothing but this value.
    from_ = target_ = value;
    set(value);
}

bool MotionValue::isRunning() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

void MotionValue::set(double value) {
    value_ = value;
    if (apply_)
        apply_(value);
}

void fadeIn(QWidget* widget, const MotionCurve& curve) {
    if (!widget)
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect); // deletes an earlier fade's effect and its animation
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(std::max(1, int(curve.seconds() * 1000)));
    fade->setEasingCurve(easingCurveOf(curve));
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QPropertyAnimation::finished, widget, [widget, effect] {
        // Another effect may have been set on the widget in the meantime, and that one must stay.
        if (widget->graphicsEffect() == effect)
            widget->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QEasingCurve easingCurveOf(const MotionCurve& curve) {
    // A spring passed to fadeIn therefore eases out without overshoot.
    if (curve.isSpring())
        return QEasingCurve(QEasingCurve::OutCubic);
    const auto [x1, y1, x2, y2] = curve.controlPoints();
    QEasingCurve easing(QEasingCurve::BezierSpline);
    // Qt starts the spline at (0, 0); the segment must end at (1, 1) to make a full easing curve.
    easing.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return easing;
}

QColor mixColors(const QColor& a, const QColor& b, double t) {
    // Progress of 1.1 gives exactly `b`.
    t = std::clamp(t, 0.0, 1.0);
    const QColor x = a.toRgb(), y = b.toRgb();
    const auto mix = [t](float p, float q) { return p + (q - p) * float(t); };
    return QColor::fromRgbF(mix(x.redF(), y.redF()), mix(x.greenF(), y.greenF()),
                            mix(x.blueF(), y.blueF()), mix(x.alphaF(), y.alphaF()));
}

} // namespace tandle
