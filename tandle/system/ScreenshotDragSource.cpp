#include "tandle/system/ScreenshotDragSource.h"

#include "tandle/system/ThumbnailCache.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace tandle {

namespace {

QByteArray tiffOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    return writer.write(image) ? bytes : QByteArray();
}

} // namespace

ScreenshotDragSource::ScreenshotDragSource(QWidget* parent)
    : ScreenshotDragSource(ThumbnailCache::shared(), parent) {}

ScreenshotDragSource::ScreenshotDragSource(ThumbnailCache& thumbnails, QWidget* parent)
    : DragSourceView(parent), thumbnails_(thumbnails) {}

std::optional<DragPayload> ScreenshotDragSource::makeDrag() {
    if (!fileURL)
        return std::nullopt;
    const QString path = fileURL->toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    DragPayload payload;
    payload.mimeData = std::make_unique<QMimeData>();
    if (const auto bytes = ThumbnailCache::readRegularFile(path)) {
        payload.mimeData->setData(QStringLiteral("image/png"), *bytes);
        if (const QImage image = QImage::fromData(*bytes); !image.isNull())
            if (const QByteArray tiff = tiffOf(image); !tiff.isEmpty())
                payload.mimeData->setData(QStringLiteral("image/tiff"), tiff);
    }
    payload.mimeData->setText(path);
    payload.mimeData->setUrls({*fileURL});
    payload.image = thumbnails_.thumbnail(path);
    payload.frame = QSize(framePoints, framePoints);
    return payload;
}

} // namespace tandle
