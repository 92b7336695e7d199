#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QStringList>

class QWidget;

namespace tandle::test {

// A paint device that keeps the text drawn on it and nothing else: a widget rendered into it
// gives every string its paint events draw, including texts painted by hand rather than held
// by a label.
class DrawnText final : public QPaintDevice {
public:
    explicit DrawnText(QSize size);
    ~DrawnText() override;

    // Everything `widget` and its children draw.
    static QStringList of(QWidget& widget);

    QStringList texts;
    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize size_;
    Engine* engine_;
};

} // namespace tandle::test
