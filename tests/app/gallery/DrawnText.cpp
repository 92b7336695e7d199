/*
 * Renders a widget into a paint device that has no pixels and gathers the strings its painting
 * emits. `of` makes the device as large as the widget, and rendering then asks it for its metrics
 * and its engine. The engine writes each text item into the `texts` of the device that owns it and
 * drops shapes and pixmaps.
 */
#include "DrawnText.h"

#include <QTextItem>
#include <QWidget>

#include <climits>

namespace tandle::test {

// Claims every feature, so the painter hands text to it as text instead of emulating it.
class DrawnText::Engine final : public QPaintEngine {
public:
    explicit Engine(DrawnText& owner) : QPaintEngine(AllFeatures), owner_(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override {
        owner_.texts << item.text();
    }
    Type type() const override { return User; }

private:
    DrawnText& owner_;
};

DrawnText::DrawnText(QSize size) : size_(size), engine_(new Engine(*this)) {}

DrawnText::~DrawnText() {
    delete engine_;
}

QPaintEngine* DrawnText::paintEngine() const {
    return engine_;
}

int DrawnText::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        // 25.4 mm to the inch at 96 dots, kept in integers: 300 pixels give 76200 / 960 = 79 mm.
        return size_.width() * 254 / 960;
    case PdmHeightMM:
        return size_.height() * 254 / 960;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt reads this metric as a fixed-point ratio, so the scale itself means 1.0.
        return int(devicePixelRatioFScale());
    }
    return 0;
}

QStringList DrawnText::of(QWidget& widget) {
    // A widget with no width still gets a device: 0 by 24 becomes 1 by 24.
    DrawnText device(widget.size().expandedTo(QSize(1, 1)));
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.texts;
}

} // namespace tandle::test
