#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <functional>

namespace tandle {

// The small look helpers shared by the preview pane's sources.
namespace spotlight_preview_style {

// The text block and the statistics read at most this many characters.
inline constexpr std::int64_t previewLimit = 100000;

inline QFont sized(const QFont& base, double points, QFont::Weight weight, bool mono = false) {
    QFont font = base;
    if (mono) {
        font.setFamily(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
    }
    // Sizes are logical pixels, as in the rest of the panel.
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    return font;
}

// A style-sheet colour at the given opacity.
inline QString rgba(const QColor& color, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

// A capsule badge in the accent ("EDITING", the syntax).
inline QLabel* badge(const QString& text, const QColor& accent, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(sized(label->font(), 10, QFont::Bold, true));
    label->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 7px; padding: 2px 6px;")
            .arg(accent.name(), rgba(accent, 0.15)));
    return label;
}

// A section's faint rounded fill: the primary colour at `opacity` in a rounded rectangle of
// radius 8; with `outline` set, a one-point line of that colour inside its edge.
class FaintPanel : public QWidget {
public:
    explicit FaintPanel(double opacity, QWidget* parent = nullptr)
        : QWidget(parent), opacity_(opacity) {}
    double opacity() const { return opacity_; }
    std::function<QColor()> outline;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(float(opacity_));
        painter.setBrush(fill);
        painter.setPen(Qt::NoPen);
        if (outline)
            painter.setPen(QPen(outline(), 1));
        const double inset = outline ? 0.5 : 0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
    }

private:
    double opacity_;
};

} // namespace spotlight_preview_style

} // namespace tandle
