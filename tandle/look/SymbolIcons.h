#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace tandle {

// System symbol names ("square.and.pencil", "star.fill", ...) drawn from bundled SVG icons. The
// icons are black line art on a 24-point grid, tinted at draw time: black becomes the colour,
// white is cut out. An unknown name draws the generic icon and is logged once, so no symbol is
// ever blank.
class SymbolIcons {
public:
    // Whether a name has its own bundled icon.
    static bool has(const QString& name);
    static QStringList names();

    // The icon in `color`, `size` logical pixels square, for a screen of the given pixel ratio.
    static QPixmap pixmap(const QString& name, int size, const QColor& color,
                          qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString& name, const QColor& color, int size = 16);
    // Draws the icon centred in `rect`, as large as fits.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name,
                      const QColor& color);

    // A bundled picture drawn in its own colours (the potted "plant"), `size` logical pixels
    // square; an unknown name draws the generic symbol in grey and is logged once.
    static QPixmap asset(const QString& name, int size, qreal devicePixelRatio = 1.0);

    static inline const QString genericName = QStringLiteral("generic");
};

} // namespace tandle
