#pragma once

#include <QColor>
#include <QFont>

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

// `font` at `pixels` logical pixels, rounded, and `weight`.
inline QFont pixelSized(QFont font, double pixels, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(qRound(pixels));
    font.setWeight(weight);
    return font;
}

} // namespace tandle
