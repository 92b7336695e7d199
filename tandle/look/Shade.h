#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Small colour and font adjustments the views draw with.
namespace tandle {

// The colour with its own opacity multiplied by `opacity`.
inline QColor faded(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// The colour at exactly `opacity`, whatever its own.
inline QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// The colour as a style sheet writes it, its opacity multiplied by `opacity`.
inline QString styleSheetColor(const QColor& color, double opacity = 1.0) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF() * opacity);
}

// `font` at `pixels` logical pixels, rounded, and `weight`.
inline QFont pixelSized(QFont font, double pixels, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(qRound(pixels));
    font.setWeight(weight);
    return font;
}

} // namespace tandle
