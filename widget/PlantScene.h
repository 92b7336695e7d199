#pragma once

#include "widget/PlantLook.h"

#include <QImage>
#include <QRectF>
#include <QSvgRenderer>

class QPainter;

namespace tandle::widget {

// Draws the widget: the background gradient edge to edge and, inside the content area, the
// glow, the ground shadow and the potted plant, each aligned to the bottom centre.
class PlantScene {
public:
    // Logical size of the widget (the small widget family).
    static constexpr int side = 170;
    // Inset of the content area from the widget's edges; the background ignores it.
    static constexpr double contentMargin = 16;

    PlantScene();

    bool hasPlant() const { return plant_.isValid(); }
    void paint(QPainter& painter, const QRectF& bounds, const PlantLook& look) const;
    // The scene in a picture of `size` logical pixels at the given device pixel ratio.
    QImage render(const QSize& size, const PlantLook& look, qreal devicePixelRatio = 1) const;

private:
    void paintGlow(QPainter& painter, const QRectF& content, const PlantLook& look) const;
    void paintShadow(QPainter& painter, const QRectF& content, const PlantLook& look) const;
    void paintPlant(QPainter& painter, const QRectF& content) const;

    mutable QSvgRenderer plant_;
};

} // namespace tandle::widget
