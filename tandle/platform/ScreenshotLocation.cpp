/*
 * Finds a starting folder by trying candidates in order and returning the first that exists. The
 * lookups build on each other: the chooser's folder starts from the screenshot folder, which
 * starts from Pictures.
 */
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

std::optional<QString> ScreenshotLocation::picturesFolder() {
    return existingFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

// With Pictures/Screenshots present that is returned; with only Pictures, Pictures itself.
std::optional<QString> ScreenshotLocation::desktopScreenshotFolder() {
    const auto pictures = picturesFolder();
    if (!pictures)
        return std::nullopt;
    if (auto screenshots = existingFolder(QDir(*pictures).filePath(QStringLiteral("Screenshots"))))
        return screenshots;
    return pictures;
}

std::optional<QString> ScreenshotLocation::chooserStartFolder() {
    if (auto folder = desktopScreenshotFolder())
        return folder;
    // Reached only when Pictures does not exist, since an existing Pictures folder already gives
    // an answer above.
    return existingFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

} // namespace tandle
