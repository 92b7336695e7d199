/*
 * Builds the data that a dragged picture carries. makeDrag prefers bytes held in memory and
 * otherwise reads the file behind the URL; both paths send their bytes through setPicture, which
 * adds the image formats. Only the file path asks the thumbnail cache for the drag image, since
 * held bytes have no path to look up.
 */
#include "tandle/system/ScreenshotDragSource.h"

#include "tandle/system/ThumbnailCache.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace tandle {

namespace {

// Gives an empty array when writing fails, for instance when Qt has no TIFF plugin installed; the
// caller then leaves that format out.
QByteArray tiffOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    return writer.write(image) ? bytes : QByteArray();
}

// The picture as PNG and, when it decodes, TIFF too.
void setPicture(QMimeData& mimeData, const QByteArray& png) {
    mimeData.setData(QStringLiteral("image/png"), png);
    if (const QImage image = QImage::fromData(png); !image.isNull())
        if (const QByteArray tiff = tiffOf(image); !tiff.isEmpty())
            mimeData.setData(QStringLiteral("image/tiff"), tiff);
}

} // namespace

ScreenshotDragSource::ScreenshotDragSource(QWidget* parent)
    : ScreenshotDragSource(ThumbnailCache::shared(), parent) {}

ScreenshotDragSource::ScreenshotDragSource(ThumbnailCache& thumbnails, QWidget* parent)
    : DragSourceView(parent), thumbnails_(thumbnails) {}

std::optional<DragPayload> ScreenshotDragSource::makeDrag() {
    DragPayload payload;
    payload.frame = QSize(framePoints, framePoints);
    if (heldPicture) {
        if (const std::optional<QByteArray> bytes = heldPicture()) {
            payload.mimeData = std::make_unique<QMimeData>();
            setPicture(*payload.mimeData, *bytes);
            payload.image = ThumbnailCache::makeThumbnail(*bytes);
            return payload;
        }
    }
    if (!fileURL)
        return std::nullopt;
    const QString path = fileURL->toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    payload.mimeData = std::make_unique<QMimeData>();
    // A failed read does not stop the drag: the path and URL are still offered, only the picture
    // formats are absent.
    if (const auto bytes = ThumbnailCache::readRegularFile(path))
        setPicture(*payload.mimeData, *bytes);
    payload.mimeData->setText(path);
    payload.mimeData->setUrls({*fileURL});
    payload.image = thumbnails_.thumbnail(path);
    return payload;
}

} // namespace tandle
