#include "tandle/platform/ScreenshotLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tandle {

namespace {

std::optional<QString> existingFolder(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return std::nullopt;
    return QDir::cleanPath(path);
}

} // namespace

std::optional<QString> ScreenshotLocation::desktopScreenshotFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        return std::nullopt;
    if (auto screenshots = existingFolder(QDir(pictures).filePath(QStringLiteral("Screenshots"))))
        return screenshots;
    return existingFolder(pictures);
}

std::optional<QString> ScreenshotLocation::chooserStartFolder() {
    if (auto folder = desktopScreenshotFolder())
        return folder;
    return existingFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

} // namespace tandle
