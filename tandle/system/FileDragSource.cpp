/*
 * Builds the payload of a file drag from the file's URL and an icon drawn at the view's pixel
 * density; without a URL there is no drag.
 */
#include "tandle/system/FileDragSource.h"

#include <QFileIconProvider>
#include <QPainter>

namespace tandle {

std::optional<DragPayload> FileDragSource::makeDrag() {
    if (!fileURL)
        return std::nullopt;
    DragPayload payload;
    payload.mimeData = std::make_unique<QMimeData>();
    payload.mimeData->setUrls({*fileURL});
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = QSize(imagePoints, imagePoints) * ratio;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QIcon icon = QFileIconProvider().icon(QFileInfo(fileURL->toLocalFile()));
    {
        // The painter must finish before the ratio is set below, because the target rectangle
        // counts raw pixels: 96 by 96 at ratio 2.
        QPainter painter(&image);
        painter.drawPixmap(QRect(QPoint(), pixels), icon.pixmap(pixels));
    }
    image.setDevicePixelRatio(ratio);
    payload.image = image;
    payload.frame = QSize(imagePoints, imagePoints);
    return payload;
}

} // namespace tandle
