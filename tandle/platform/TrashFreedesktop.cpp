#include "tandle/platform/TrashFreedesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>

namespace tandle {

namespace {

// Whether nothing at all is at the path (a dangling symbolic link still counts as something).
bool isGone(const QString& path) {
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    return ::lstat(native.constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// QFile::moveToTrash (Qt 6.4) moves the file into the working folder and reports success when it
// cannot make the home Trash, so the Trash is made here first and its absence is a failure.
bool homeTrashReady() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return false;
    const QString trash = QDir(data).filePath(QStringLiteral("Trash"));
    if (!QFileInfo(trash).exists() && QDir(data).mkdir(QStringLiteral("Trash")))
        QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(trash).isDir();
}

} // namespace

Trash::Result TrashFreedesktop::moveToTrash(const QString& path) {
    if (path.isEmpty())
        return Result::failed;
    if (isGone(path))
        return Result::alreadyGone;
    if (!homeTrashReady())
        return Result::failed;
    if (QFile::moveToTrash(path))
        return Result::trashed;
    // Another application may have removed it while we were moving it.
    return isGone(path) ? Result::alreadyGone : Result::failed;
}

} // namespace tandle
