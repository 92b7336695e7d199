#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <filesystem>

namespace tandle::test {

inline QString pathOf(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// An image of the given size and format whose pixels vary, so that its data is not trivially
// small and a cut through it falls inside the pixel data.
inline QByteArray imageBytes(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * y) % 256, (x + y * 13) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Writes (or with `append`, adds to) the file in one open-write-close.
inline bool writeFile(const std::filesystem::path& path, const QByteArray& bytes,
                      bool append = false) {
    QFile file(pathOf(path));
    if (!file.open(append ? QIODevice::Append : QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace tandle::test
