#pragma once

#include "core/model/MenuBarIconStyle.h"

#include <QColor>
#include <QPixmap>
#include <QString>

namespace tandle {

// The picture of a menu-bar icon style as the panels' headers show it, `size` logical pixels
// square: a colour style in its own colours, the others as a template filled with `tint`. It is
// drawn from the same bundled pictures as the menu-bar icon itself.
QPixmap menuBarPicture(MenuBarIconStyle style, int size, const QColor& tint,
                       qreal devicePixelRatio = 1.0);

// The same for the stored "menuBarIconStyle" text; a value that names no style gives the sprout.
QPixmap menuBarPicture(const QString& storedStyle, int size, const QColor& tint,
                       qreal devicePixelRatio = 1.0);

} // namespace tandle
