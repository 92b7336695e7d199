/*
 * Turns symbol names into pixmaps. A request is scaled to device pixels and looked up in Qt's
 * pixmap cache; on a miss the SVG is found among the registered resources, rasterised, recoloured
 * pixel by pixel and stored. Icons and direct painting go through the same pixmap path, while
 * pictures skip the tinting. The resources must be registered before a lookup, so each route to a
 * file calls ensureResources first.
 */
#include "tandle/look/SymbolIcons.h"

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
#include <functional>

// The resources live in the static app library, so they must be registered by hand.
static void initSymbolResources() {
    // The macro declares a function, so it cannot be used inside a namespace; this wrapper
    // therefore stands outside tandle.
    Q_INIT_RESOURCE(symbols);
}

namespace tandle {

namespace {

void ensureResources() {
    static const bool registered = (initSymbolResources(), true);
    (void)registered;
}

QString symbolPath(const QString& name) {
    ensureResources();
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

void reportMissingOnce(const QString& what, const QString& name) {
    static QSet<QString> reported;
    // Keyed by kind and name, so a picture and a symbol missing under the same name are both
    // logged.
    const QString key = what + QLatin1Char(':') + name;
    if (reported.contains(key))
        return;
    reported.insert(key);
    Log::error("Symbols", "No " + what.toStdString() + " \"" + name.toStdString() +
                              "\"; drawing a generic icon");
}

// The bundled file for a name, or the generic one; an unknown name is reported the first time.
QString symbolFileFor(const QString& name) {
    const QString path = symbolPath(name);
    if (QFile::exists(path))
        return path;
    reportMissingOnce(QStringLiteral("icon for symbol"), name);
    return symbolPath(SymbolIcons::genericName);
}

int pixelsFor(int size, qreal devicePixelRatio) {
    // At least one pixel, since a zero-sized QImage is null and cannot be painted on. A size of 17
    // at ratio 1.5 gives 25.5, rounded to 26.
    return std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
}

QImage render(const QString& file, int pixels) {
    QImage art(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would show wherever the SVG draws nothing.
    art.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(0, 0, pixels, pixels));
    return art;
}

// Black becomes the colour, white and transparent become transparent, grey edges blend.
QImage tinted(const QImage& art, const QColor& color) {
    QImage out(art.size(), QImage::Format_ARGB32_Premultiplied);
    const QRgb base = color.rgb();
    const int baseAlpha = color.alpha();
    for (int y = 0; y < art.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < art.width(); ++x) {
            // Undoes the premultiplying before the grey is measured: half-transparent white is
            // stored as 128, 128, 128 and would otherwise count as partly inked.
            const QRgb px = qUnpremultiply(src[x]);
            // Darkness times coverage: opaque grey 128 gives 255 * 127 / 255 = 127, and a colour
            // of alpha 128 then leaves 127 * 128 / 255 = 63.
            const int ink = qAlpha(px) * (255 - qGray(px)) / 255;
            const int a = ink * baseAlpha / 255;
            dst[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), a));
        }
    }
    return out;
}

QPixmap cachedPixmap(const QString& key, qreal devicePixelRatio,
                     const std::function<QImage()>& make) {
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    result = QPixmap::fromImage(make());
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

} // namespace

bool SymbolIcons::has(const QString& name) {
    // False for the generic name too, so a true answer means artwork of the symbol's own.
    return !name.isEmpty() && name != genericName && QFile::exists(symbolPath(name));
}

QStringList SymbolIcons::names() {
    ensureResources();
    QStringList result;
    for (const QString& file : QDir(QStringLiteral(":/symbols")).entryList({"*.svg"})) {
        // Drops just the ".svg" ending, as names hold dots themselves: "star.fill.svg" becomes
        // "star.fill".
        const QString name = file.chopped(4);
        if (name != genericName)
            result << name;
    }
    return result;
}

QPixmap SymbolIcons::pixmap(const QString& name, int size, const QColor& color,
                            qreal devicePixelRatio) {
    const int pixels = pixelsFor(size, devicePixelRatio);
    // The colour goes in as eight hex digits with its alpha: "star.fill" at 32 pixels in
    // half-transparent red is "symbol:star.fill:32:80ff0000".
    const QString key = QStringLiteral("symbol:%1:%2:%3")
                            .arg(name)
                            .arg(pixels)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'));
    return cachedPixmap(key, devicePixelRatio,
                        [&] { return tinted(render(symbolFileFor(name), pixels), color); });
}

QPixmap SymbolIcons::asset(const QString& name, int size, qreal devicePixelRatio) {
    ensureResources();
    const QString path = QStringLiteral(":/images/%1.svg").arg(name);
    if (!QFile::exists(path)) {
        reportMissingOnce(QStringLiteral("picture"), name);
        return pixmap(genericName, size, Qt::gray, devicePixelRatio);
    }
    const int pixels = pixelsFor(size, devicePixelRatio);
    return cachedPixmap(QStringLiteral("asset:%1:%2").arg(name).arg(pixels), devicePixelRatio,
                        [&] { return render(path, pixels); });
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
    // Rounded up because pixmap takes whole sizes: a side of 15.2 is drawn from a 16-unit pixmap
    // shrunk to fit.
    const QPixmap pm = pixmap(name, static_cast<int>(std::ceil(side)), color, dpr);
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.drawPixmap(target, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
}

} // namespace tandle
