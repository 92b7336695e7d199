#include "tandle/platform/TrashFreedesktop.h"

#include <QFile>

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

} // namespace

Trash::Result TrashFreedesktop::moveToTrash(const QString& path) {
    if (path.isEmpty())
        return Result::failed;
    if (isGone(path))
        return Result::alreadyGone;
    if (QFile::moveToTrash(path))
        return Result::trashed;
    // Another application may have removed it while we were moving it.
    return isGone(path) ? Result::alreadyGone : Result::failed;
}

} // namespace tandle
