/*
 * Re-encodes image bytes as PNG or TIFF and answers questions about images without decoding their
 * pixels. Both conversions share one path that decodes fully and writes again; the size and
 * readability checks only put a reader over the bytes. Failures come back as an empty optional or
 * false.
 */
#include "tandle/system/ImageConversion.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace tandle::imageConversion {

namespace {

std::optional<QByteArray> convert(const QByteArray& encoded, const char* format) {
    if (encoded.isEmpty())
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(encoded) || image.isNull())
        return std::nullopt;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Also fails when Qt has no writer for the format, as when its TIFF plugin is not installed.
    if (!writer.write(image) || out.isEmpty())
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QByteArray> convertToPNG(const QByteArray& encoded) {
    return convert(encoded, "png");
}

std::optional<QByteArray> convertToTIFF(const QByteArray& encoded) {
    return convert(encoded, "tiff");
}

std::optional<QString> imagePixelSizeString(const QByteArray& encoded) {
    QByteArray copy = encoded; // QBuffer needs a mutable array; the copy shares the bytes
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A format that cannot tell its size without decoding gives an invalid size and ends here too.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return QStringLiteral("%1\u00D7%2").arg(size.width()).arg(size.height());
}

bool isReadableImage(const QByteArray& encoded) {
    if (encoded.isEmpty())
        return false;
    QByteArray copy = encoded;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).canRead();
}

QByteArray bytesOf(const std::vector<std::uint8_t>& data) {
    // This constructor copies the bytes, so the result stays valid after the vector changes or
    // goes.
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

} // namespace tandle::imageConversion
