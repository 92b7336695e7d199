/*
 * Paints the widget from back to front: gradient, glow, blurred shadow, plant. The order matters,
 * as each layer covers the ones before it. paint works in logical pixels on whatever painter it is
 * given and derives the content rectangle that the three inner layers are placed in; render runs
 * the same code on a fresh image.
 */
#include "widget/PlantScene.h"

#include "widget/GaussianBlur.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace tandle::widget {

namespace {

// Sizes in logical pixels.
constexpr double glowDiameter = 120;
constexpr double glowInnerRadius = 5;  // the glow colour is full up to here
constexpr double glowOuterRadius = 65; // and fully clear from here
constexpr double glowLift = 25;
constexpr double shadowWidth = 80;
constexpr double shadowHeight = 14;
constexpr double shadowBlur = 4;
constexpr double shadowLift = 14;
constexpr double plantScale = 1.22;
constexpr double plantLift = 4;

// A rectangle of `size` standing on the bottom centre of `area`, raised by `lift`.
QRectF bottomCentred(const QRectF& area, const QSizeF& size, double lift) {
    // y grows downwards, so the lift is subtracted. In a 170 pixel square the content spans 16 to
    // 154, and the 80 by 14 shadow lifted by 14 starts at (45, 126).
    return QRectF(area.center().x() - size.width() / 2, area.bottom() - size.height() - lift,
                  size.width(), size.height());
}

} // namespace

PlantScene::PlantScene() : plant_(QStringLiteral(":/tandle-widget/plant.svg")) {
    plant_.setAspectRatioMode(Qt::KeepAspectRatio);
}

void PlantScene::paint(QPainter& painter, const QRectF& bounds, const PlantLook& look) const {
    // Paired with the restore at the end, so the caller gets its hints, pen and brush back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QLinearGradient background(bounds.topLeft(), bounds.bottomRight());
    background.setColorAt(0, look.backgroundStart);
    background.setColorAt(1, look.backgroundEnd);
    painter.fillRect(bounds, background);

    const QRectF content =
        bounds.adjusted(contentMargin, contentMargin, -contentMargin, -contentMargin);
    paintGlow(painter, content, look);
    paintShadow(painter, content, look);
    paintPlant(painter, content);
    painter.restore();
}

void PlantScene::paintGlow(QPainter& painter, const QRectF& content, const PlantLook& look) const {
    const QRectF circle = bottomCentred(content, {glowDiameter, glowDiameter}, glowLift);
    QRadialGradient glow(circle.center(), glowOuterRadius);
    // The outer stop keeps the glow's colour and drops only its alpha, so the fade changes opacity
    // and not hue.
    QColor clear = look.glow;
    clear.setAlphaF(0);
    glow.setColorAt(0, look.glow);
    // Stops are fractions of the outer radius, so the full colour ends at 5/65, about 0.077.
    glow.setColorAt(glowInnerRadius / glowOuterRadius, look.glow);
    glow.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    // The circle's radius is 60 while the gradient ends at 65, so a twelfth of the glow's opacity
    // is left at the rim.
    painter.drawEllipse(circle);
}

void PlantScene::paintShadow(QPainter& painter, const QRectF& content,
                             const PlantLook& look) const {
    const QRectF ellipse = bottomCentred(content, {shadowWidth, shadowHeight}, shadowLift);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The blur spreads the ellipse by about three standard deviations on each side.
    const double margin = std::ceil(3 * shadowBlur);
    const QRectF area = ellipse.adjusted(-margin, -margin, margin, margin);
    // The margin of 12 makes the area 104 by 38 logical pixels; at a ratio of 2 the picture has
    // 208 by 76 real ones, so the shadow matches the screen's resolution.
    QImage shape((area.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(ratio);
    shape.fill(Qt::transparent);
    {
        // The block ends this painter before the picture is read for the blur.
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(QPointF(margin, margin), ellipse.size()));
    }
    QColor black(Qt::black);
    black.setAlphaF(float(look.shadowOpacity));
    // The blur counts in device pixels, hence sigma times the ratio: 8 at a ratio of 2. The shape
    // is opaque, so the shadow's opacity comes from the colour alone.
    painter.drawImage(area.topLeft(), blurredMask(shape, shadowBlur * ratio, black));
}

void PlantScene::paintPlant(QPainter& painter, const QRectF& content) const {
    if (!plant_.isValid())
        return;
    // Fitted into the content area with its aspect ratio kept, then enlarged about its centre.
    const QSizeF fitted =
        plant_.defaultSize().toSizeF().scaled(content.size(), Qt::KeepAspectRatio);
    const QRectF frame = bottomCentred(content, fitted, 0);
    const QSizeF grown = fitted * plantScale;
    // A plant of 100 by 200 fits the 138 pixel content as 69 by 138 and grows to 84.18 by 168.36.
    // With the lift of 4 it spans y from -3.18 to 165.18, so it reaches past the content area on
    // purpose of the scale.
    const QRectF drawn(frame.center().x() - grown.width() / 2,
                       frame.center().y() - grown.height() / 2 - plantLift, grown.width(),
                       grown.height());
    plant_.render(&painter, drawn);
}

QImage PlantScene::render(const QSize& size, const PlantLook& look, qreal devicePixelRatio) const {
    QImage image((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), look);
    return image;
}

} // namespace tandle::widget
