#include "tandle/look/MenuBarPicture.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

// The application's resources live in this same library; they are registered once here so the
// pictures are there however the program or a test was started.
static void initMenuBarResources() {
    Q_INIT_RESOURCE(app);
}

namespace tandle {

namespace {

QString assetPath(MenuBarIconStyle style) {
    const std::string_view name = fullAssetName(style);
    return QStringLiteral(":/menubar/") + QString::fromUtf8(name.data(), qsizetype(name.size())) +
           QStringLiteral(".svg");
}

} // namespace

QPixmap menuBarPicture(MenuBarIconStyle style, int size, const QColor& tint,
                       qreal devicePixelRatio) {
    static const bool registered = (initMenuBarResources(), true);
    (void)registered;
    QString path = assetPath(style);
    if (!QFile::exists(path))
        path = assetPath(MenuBarIconStyle::sprout);
    const int pixels = std::max(1, int(std::lround(size * devicePixelRatio)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Kept in proportion and centred: some pictures are not square.
    QSizeF drawn =
        renderer.defaultSize().isEmpty() ? QSizeF(pixels, pixels) : QSizeF(renderer.defaultSize());
    drawn.scale(pixels, pixels, Qt::KeepAspectRatio);
    renderer.render(
        &painter,
        QRectF(QPointF((pixels - drawn.width()) / 2, (pixels - drawn.height()) / 2), drawn));
    if (!isColored(style)) {
        // A template: every opaque pixel takes the tint, keeping its alpha.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPixmap menuBarPicture(const QString& storedStyle, int size, const QColor& tint,
                       qreal devicePixelRatio) {
    const std::string stored = storedStyle.toStdString();
    return menuBarPicture(menuBarIconStyle(std::string_view(stored)), size, tint, devicePixelRatio);
}

} // namespace tandle
