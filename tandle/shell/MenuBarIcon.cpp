/*
 * Picks the menu bar icon's style from the defaults and draws its images from SVG resources.
 * render() is the common source: stillImage() uses it for the resting icon, and makePulseFrames()
 * for a base and a leaves layer, turning the leaves over the base by each frame's angle. Where a
 * style or one of its pictures is unusable, the sprout takes its place. Failure shows as a null
 * image or an empty list.
 */
#include "tandle/shell/MenuBarIcon.h"

#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <numbers>

// The resources live in the static app library, so they must be registered by hand.
static void initAppResources() {
    // Kept outside the namespace, as Q_INIT_RESOURCE cannot be used inside one.
    Q_INIT_RESOURCE(app);
}

namespace tandle::menubar_icon {

namespace {

QString qString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The layer, else the sprout's layer of the same kind.
QImage layer(std::string_view name, std::string_view fallback) {
    QImage image = render(qString(name));
    return image.isNull() ? render(qString(fallback)) : image;
}

} // namespace

MenuBarIconStyle currentStyle(const UserDefaults& defaults) {
    const QString stored =
        defaults.string(defaults::menuBarIconStyle, defaults::menuBarIconStyleDefault);
    const auto style = menuBarIconStyleFromRawValue(stored.toStdString());
    if (!style)
        return MenuBarIconStyle::sprout;
    // A style can be known and yet not selectable; such a stored value also falls back.
    const auto& selectable = selectableMenuBarIconStyles;
    return std::find(selectable.begin(), selectable.end(), *style) != selectable.end()
               ? *style
               : MenuBarIconStyle::sprout;
}

// A damped swing of three full periods that shrinks from at most 22 degrees. At t = 1/12 it is 22
// * 0.893 = 19.6, at t = 1/4 it is -15.1, and the first and last frames are 0, so the pulse starts
// and ends at rest. The division needs at least two frames.
double pulseAngleDegrees(int frame) {
    const double t = static_cast<double>(frame) / (pulseFrameCount - 1);
    return 22.0 * std::pow(1.0 - t, 1.3) * std::sin(6.0 * std::numbers::pi * t);
}

QImage render(const QString& assetName) {
    // The static local runs this once, and it must come before the path is looked up, or the
    // resource would not be found.
    static const bool registered = (initAppResources(), true);
    (void)registered;
    const QString path = QStringLiteral(":/menubar/%1.svg").arg(assetName);
    if (!QFile::exists(path))
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSize size = renderer.defaultSize() * renderScale;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

MenuBarImage stillImage(MenuBarIconStyle style) {
    QImage image = render(qString(fullAssetName(style)));
    if (!image.isNull())
        return {image, !isColored(style)};
    // The sprout is monochrome, so the fallback is always a template.
    image = render(qString(fullAssetName(MenuBarIconStyle::sprout)));
    // With no picture at all the template flag is false too.
    return {image, !image.isNull()};
}

QImage composePulseFrame(const QImage& base, const QImage& leaves, double angleDegrees) {
    QImage frame(base.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), QSizeF(base.size()));
    painter.drawImage(bounds, base);
    // Turning about a point takes the shift to it, the turn and the shift back. The base is drawn
    // before that and stays still.
    const QPointF pivot(bounds.width() * 0.5, bounds.height() * pivotY / gridSize);
    painter.translate(pivot);
    painter.rotate(angleDegrees);
    painter.translate(-pivot);
    painter.drawImage(bounds, leaves);
    return frame;
}

QList<QImage> makePulseFrames(MenuBarIconStyle style) {
    const QImage base = layer(baseAssetName(style), baseAssetName(MenuBarIconStyle::sprout));
    const QImage leaves = layer(leavesAssetName(style), leavesAssetName(MenuBarIconStyle::sprout));
    if (base.isNull() || leaves.isNull())
        return {};
    QList<QImage> frames;
    frames.reserve(pulseFrameCount);
    for (int i = 0; i < pulseFrameCount; ++i)
        frames.append(composePulseFrame(base, leaves, pulseAngleDegrees(i)));
    return frames;
}

QImage tinted(const QImage& image, const QColor& color) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceIn keeps the picture's alpha and replaces its colour, so with an opaque colour a
    // half-transparent edge pixel stays half-transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

} // namespace tandle::menubar_icon
