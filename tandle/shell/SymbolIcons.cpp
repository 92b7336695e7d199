/*
 * Turns bundled SVG symbols into tinted pixmaps and keeps them in Qt's global pixmap cache. Icons
 * and direct painting both go through the same pixmap routine, which on a cache miss resolves the
 * name to a resource, renders it at device resolution and recolours it. Building any resource path
 * registers the resources first, so code that looks into them has to build a path beforehand.
 */
#include "tandle/shell/SymbolIcons.h"

#include "core/support/Log.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSet>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

// The resources live in the static app library, so they must be registered by hand.
static void initSymbolResources() {
    Q_INIT_RESOURCE(symbols);
}

namespace tandle {

namespace {

QString resourcePath(const QString& name) {
    // A static initialiser runs once, so registration happens on the first path built and is
    // skipped afterwards.
    static const bool registered = (initSymbolResources(), true);
    (void)registered;
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

// The bundled file for a name, or the generic one; an unknown name is reported the first time.
QString fileFor(const QString& name) {
    const QString path = resourcePath(name);
    if (QFile::exists(path))
        return path;
    static QSet<QString> reported;
    if (!reported.contains(name)) {
        reported.insert(name);
        Log::error("Symbols",
                   "No icon for symbol \"" + name.toStdString() + "\"; drawing a generic one");
    }
    return resourcePath(SymbolIcons::genericName);
}

// Black becomes the colour, white and transparent become transparent, grey edges blend.
QImage tinted(const QImage& art, const QColor& color) {
    // Ink is alpha times darkness. Opaque grey 128 gives 255 * 127 / 255 = 127, and a colour of
    // alpha 128 lowers that to 127 * 128 / 255 = 63.
    QImage out(art.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb base = color.rgb();
    const int baseAlpha = color.alpha();
    for (int y = 0; y < art.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < art.width(); ++x) {
            // Premultiplied half-transparent white is stored as grey 128 and would leave ink;
            // undoing the multiplication makes it white again, with none.
            const QRgb px = qUnpremultiply(src[x]);
            const int ink = qAlpha(px) * (255 - qGray(px)) / 255;
            const int a = ink * baseAlpha / 255;
            dst[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), a));
        }
    }
    return out;
}

} // namespace

bool SymbolIcons::has(const QString& name) {
    return !name.isEmpty() && name != genericName && QFile::exists(resourcePath(name));
}

QStringList SymbolIcons::names() {
    // Called for its side effect: the directory lists nothing until the resources are registered.
    resourcePath(genericName);
    QStringList result;
    for (const QString& file : QDir(QStringLiteral(":/symbols")).entryList({"*.svg"})) {
        // Drops the four characters of ".svg".
        const QString name = file.chopped(4);
        if (name != genericName)
            result << name;
    }
    return result;
}

QPixmap SymbolIcons::pixmap(const QString& name, int size, const QColor& color,
                            qreal devicePixelRatio) {
    // Rounds to whole device pixels, so 11 at ratio 1.5 gives 17. The floor of 1 avoids a null
    // image.
    const int pixels = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
    const QString key = QStringLiteral("symbol:%1:%2:%3")
                            .arg(name)
                            .arg(pixels)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QImage art(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is read for tinting.
        QSvgRenderer renderer(fileFor(name));
        QPainter p(&art);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
    }
    QPixmap result = QPixmap::fromImage(tinted(art, color));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon SymbolIcons::icon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    icon.addPixmap(pixmap(name, size, color, 1.0));
    icon.addPixmap(pixmap(name, size, color, 2.0));
    return icon;
}

void SymbolIcons::paint(QPainter& painter, const QRectF& rect, const QString& name,
                        const QColor& color) {
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rounding up means the pixmap is shrunk rather than enlarged: a side of 10.5 at ratio 2
    // renders 22 pixels for 21.
    const QPixmap pm = pixmap(name, static_cast<int>(std::ceil(side)), color, dpr);
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The source rectangle is in the pixmap's own pixels, the target in painter coordinates.
    painter.drawPixmap(target, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
}

} // namespace tandle
