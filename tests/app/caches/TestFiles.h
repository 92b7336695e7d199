#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <filesystem>

namespace tandle::test {

inline QString pathOf(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Writes the bytes, creating the folders on the way.
inline bool writeFile(const std::filesystem::path& path, const QByteArray& bytes) {
    std::filesystem::create_directories(path.parent_path());
    QFile file(pathOf(path));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A PNG of one colour.
inline bool writePng(const std::filesystem::path& path, QSize size, QColor color = Qt::green) {
    std::filesystem::create_directories(path.parent_path());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image.save(pathOf(path), "PNG");
}

} // namespace tandle::test
