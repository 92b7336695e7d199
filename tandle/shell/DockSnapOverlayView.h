#pragma once

#include "tandle/look/ThemePalette.h"
#include "tandle/shell/DockEdge.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <map>
#include <optional>

class QVariantAnimation;

namespace tandle {

// The three drop targets drawn over the whole screen while the dock is dragged; the one the
// pointer is near is drawn larger and brighter. Draws only; takes no input.
class DockSnapOverlayView : public QWidget {
public:
    // How one target looks, inactive or active, in one colour scheme.
    struct TargetStyle {
        QSizeF size;
        QColor fill;
        QColor outline;
        double outlineWidth;
        QColor shadow;
        double shadowRadius;
        double symbolSize;
        double captionSize;
        QColor label;
        double scale;
    };

    static constexpr double inset = 12;

    explicit DockSnapOverlayView(QWidget* parent = nullptr);
    ~DockSnapOverlayView() override;

    std::optional<DockEdge> activeEdge() const { return activeEdge_; }
    // Animates the targets from their current look to the new highlight.
    void setActiveEdge(std::optional<DockEdge> edge);
    void setColorScheme(ColorScheme scheme);

    static TargetStyle style(DockEdge edge, bool active, ColorScheme scheme);
    static QString caption(DockEdge edge);
    // A target's capsule at its unscaled size, in a view of `bounds` (y down).
    static QRectF targetRect(DockEdge edge, bool active, const QRectF& bounds);

    // The targets as drawn now in a view of `size`, each capsule with its stroke: the window is
    // cut to it where no compositing manager blends the rest away.
    QPainterPath targetsOutline(const QSizeF& size) const;

    // How active each target is drawn now, 0 to 1, while the spring runs.
    double activeAmount(DockEdge edge) const;
    QVariantAnimation* animation() const { return animation_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTarget(QPainter& painter, DockEdge edge, double amount) const;

    std::optional<DockEdge> activeEdge_;
    ColorScheme scheme_;
    std::map<DockEdge, double> from_;
    std::map<DockEdge, double> amount_;
    QVariantAnimation* animation_;
};

} // namespace tandle
