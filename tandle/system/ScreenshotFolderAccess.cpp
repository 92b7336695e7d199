/*
 * Keeps the user's choice of folder between runs and limits file operations to it. The stored
 * record pairs a path with device and inode numbers, which restoreBookmark compares with what the
 * path names now before it sets folder_ and hasAccess. chooseFolder writes a record and then runs
 * the same restore, so a new grant passes the same test as an old one. contains and
 * trashScreenshot rely on folder_ and refuse every path while it is empty.
 */
#include "tandle/system/ScreenshotFolderAccess.h"

#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/FolderChooser.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/platform/ScreenshotLocation.h"
#include "tandle/platform/Trash.h"
#include "tandle/platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace tandle {

namespace {

struct FolderIdentity {
    QString path;
    QString device;
    QString inode;
};

// stat follows symbolic links, so a link to a folder is identified by its target's numbers, while
// the recorded path stays that of the link.
std::optional<FolderIdentity> identify(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    // The numbers are kept as text because a JSON number read as a double is exact only up to
    // 2^53, and an inode can be larger.
    return FolderIdentity{QDir::cleanPath(path), QString::number(quint64(info.st_dev)),
                          QString::number(quint64(info.st_ino))};
}

// Malformed JSON gives an empty object and a missing or non-string member an empty string, so the
// single emptiness test rejects both.
std::optional<FolderIdentity> parseBookmark(const QByteArray& bookmark) {
    const QJsonObject object = QJsonDocument::fromJson(bookmark).object();
    FolderIdentity stored{object.value("path").toString(), object.value("device").toString(),
                          object.value("inode").toString()};
    if (stored.path.isEmpty() || stored.device.isEmpty() || stored.inode.isEmpty())
        return std::nullopt;
    return stored;
}

// Whether `path` is `root` or lies below it, both clean absolute paths.
bool isWithin(const QString& path, const QString& root) {
    if (path == root)
        return true;
    // The slash keeps /home/u/Shots2 from counting as part of /home/u/Shots. The root folder
    // already ends in one; a second would match no clean path.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    return path.startsWith(prefix);
}

} // namespace

ScreenshotFolderAccess::ScreenshotFolderAccess(UserDefaults& defaults, FolderChooser& chooser,
                                               Trash& trash, Executor& executor)
    : defaults_(defaults), chooser_(chooser), trash_(trash), executor_(executor) {
    restoreBookmark();
}

std::optional<QByteArray> ScreenshotFolderAccess::makeBookmark(const QString& folder) {
    const auto identity = identify(folder);
    if (!identity)
        return std::nullopt;
    const QJsonObject object{
        {"path", identity->path}, {"device", identity->device}, {"inode", identity->inode}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void ScreenshotFolderAccess::restoreBookmark() {
    const QString key = QString::fromLatin1(defaults::screenshotFolderBookmark);
    if (!defaults_.contains(key)) {
        folder_.reset();
        hasAccess.set(false);
        return;
    }
    const auto stored = parseBookmark(defaults_.data(key));
    const auto current = stored ? identify(stored->path) : std::nullopt;
    // An inode number is unique only within its device, so both must agree.
    if (current && current->device == stored->device && current->inode == stored->inode) {
        folder_ = current->path;
        hasAccess.set(true);
        return;
    }
    // Stale grants are not renewed: the user chooses the folder again.
    defaults_.remove(key);
    folder_.reset();
    hasAccess.set(false);
}

FolderChooserRequest ScreenshotFolderAccess::chooserRequest() {
    return {QString::fromUtf8(prompt), KeyGlyphs::linuxText(QString::fromUtf8(message)),
            ScreenshotLocation::chooserStartFolder()};
}

bool ScreenshotFolderAccess::chooseFolder() {
    const FolderChooserRequest request = chooserRequest();
    const auto chosen = chooser_.chooseFolder(request);
    if (!chosen)
        return false;
    const auto bookmark = makeBookmark(*chosen);
    if (!bookmark)
        return false;
    defaults_.set(QString::fromLatin1(defaults::screenshotFolderBookmark), *bookmark);
    restoreBookmark();
    return hasAccess.get();
}

bool ScreenshotFolderAccess::contains(const QString& path) const {
    if (!folder_ || !QDir::isAbsolutePath(path))
        return false;
    // cleanPath resolves dots in the text alone: with root /a/shots, the path /a/shots/../x
    // becomes /a/x and is refused below.
    const QString clean = QDir::cleanPath(path);
    const QString root = QDir::cleanPath(*folder_);
    if (clean == root || !isWithin(clean, root))
        return false;
    // A symbolic link on the way could lead out of the folder: compare the real folders too.
    const QFileInfo parent(QFileInfo(clean).absolutePath());
    if (!parent.exists())
        return true; // nothing there to lead anywhere
    // Only the parent is resolved, so a link lying directly in the folder counts as inside
    // wherever it points.
    const QString realParent = parent.canonicalFilePath();
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    return !realParent.isEmpty() && !realRoot.isEmpty() && isWithin(realParent, realRoot);
}

bool ScreenshotFolderAccess::trashScreenshot(const QString& path) {
    if (!folder_ || !contains(path))
        return false;
    struct stat info {};
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // lstat looks at the link itself, so a link to a folder is not taken for a folder. When
    // nothing exists at the path, the decision is left to moveToTrash.
    if (::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return false; // a screenshot is a file; folders inside stay where they are
    return trash_.moveToTrash(QDir::cleanPath(path)) != Trash::Result::failed;
}

} // namespace tandle
