#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>

#include <optional>

namespace tandle::widget {

// Where the widget stands on the screen, kept in the widget's own settings between runs.
class WidgetPosition {
public:
    static constexpr int defaultInset = 24; // from the top-right corner of the primary screen

    explicit WidgetPosition(QSettings& settings) : settings_(settings) {}

    std::optional<QPoint> stored() const;
    void store(const QPoint& topLeft);

    // The stored place when the widget would still show there on one of the screens (their
    // available areas, the primary first); else the top-right corner of the primary screen.
    static QPoint place(const std::optional<QPoint>& stored, const QSize& size,
                        const QList<QRect>& screens);

private:
    QSettings& settings_;
};

} // namespace tandle::widget
