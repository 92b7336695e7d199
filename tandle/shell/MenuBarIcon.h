#pragma once

#include "core/model/MenuBarIconStyle.h"

#include <QImage>
#include <QList>
#include <QString>

namespace tandle {

class UserDefaults;

// An image for the status item; a template image is drawn in one colour and tinted to suit the
// panel it sits on.
struct MenuBarImage {
    QImage image;
    bool isTemplate = false;
};

// The status icon's pictures: the still icon of each style and the frames of the leaf pulse,
// drawn from the bundled SVG layers (":/menubar/<name>.svg").
namespace menubar_icon {

inline constexpr int pulseFrameCount = 24;
inline constexpr double pulseSeconds = 0.85;
// The icon's design grid, in points; the leaves swing about (9, 10.3) on it.
inline constexpr double gridSize = 18.0;
inline constexpr double pivotY = 10.3;
// Pixels per point of the rendered images: the tray scales them down to its own size.
inline constexpr int renderScale = 4;

// The style the status item shows: only the two selectable styles are honoured.
MenuBarIconStyle currentStyle(const UserDefaults& defaults);

// The swing of frame i in degrees: 22 × (1 − t)^1.3 × sin(6πt), t = i / 23.
double pulseAngleDegrees(int frame);

// The named SVG rendered at renderScale; a null image when the name is not bundled.
QImage render(const QString& assetName);

// The still icon of a style, falling back to the sprout; a null image when neither exists.
MenuBarImage stillImage(MenuBarIconStyle style);

// The 24 template frames of the pulse; empty when a layer cannot be found.
QList<QImage> makePulseFrames(MenuBarIconStyle style);
// One frame: the base, then the leaves rotated about the pivot.
QImage composePulseFrame(const QImage& base, const QImage& leaves, double angleDegrees);

// Tints the opaque pixels of a template image in `color`, keeping their alpha.
QImage tinted(const QImage& image, const QColor& color);

} // namespace menubar_icon

} // namespace tandle
