#include "tandle/system/ScreenshotWatcher.h"

#include "tandle/system/ThumbnailCache.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace tandle {

namespace {

const QByteArray pngStart("\x89PNG", 4);
// The IEND chunk's type and its fixed CRC: the last eight bytes of every whole PNG.
const QByteArray pngEnd("IEND\xAE\x42\x60\x82", 8);
const QByteArray jpegStart("\xFF\xD8", 2);
const QByteArray jpegEnd("\xFF\xD9", 2);

std::optional<QString> pixelSizeOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    if (!size.isValid())
        return std::nullopt;
    return QStringLiteral("%1\u00d7%2").arg(size.width()).arg(size.height());
}

// Whether a file still being written has visibly not reached its end. Decoders fill in the
// missing rows of a cut-off image, which would be stored as a corrupt picture.
bool isCutOff(const QByteArray& bytes) {
    if (bytes.startsWith(pngStart))
        return !bytes.contains(pngEnd);
    if (bytes.startsWith(jpegStart)) {
        qsizetype end = bytes.size();
        while (end > 0 && bytes[end - 1] == '\0') // padding some encoders add
            --end;
        return !QByteArrayView(bytes).first(end).endsWith(jpegEnd);
    }
    return false;
}

} // namespace

std::optional<ScreenshotWatcher::Screenshot>
ScreenshotWatcher::readScreenshotData(const QString& path) {
    const auto bytes = ThumbnailCache::readRegularFile(path, maxFileBytes);
    if (!bytes)
        return std::nullopt;
    return screenshotFromBytes(*bytes);
}

std::optional<ScreenshotWatcher::Screenshot>
ScreenshotWatcher::screenshotFromBytes(const QByteArray& bytes) {
    if (bytes.startsWith(pngStart) && bytes.endsWith(pngEnd))
        return Screenshot{bytes, pixelSizeOf(bytes)};
    if (bytes.isEmpty() || isCutOff(bytes))
        return std::nullopt;
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    if (!QImageWriter(&output, "png").write(image))
        return std::nullopt;
    output.close();
    return Screenshot{png, pixelSizeOf(png)};
}

} // namespace tandle
