#include "tandle/shell/PrivateFolder.h"

#include <QDir>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tandle {

namespace {

Q_LOGGING_CATEGORY(privateFolderLog, "Shell")

std::string modeInOctal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why a folder with these attributes is not private to this user; empty when it is.
std::string whyFolderIsNotPrivate(const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return "is a symbolic link";
    if (!S_ISDIR(info.st_mode))
        return "is not a folder";
    if (info.st_uid != ::getuid())
        return "belongs to user " + std::to_string(info.st_uid);
    if ((info.st_mode & 077) != 0)
        return "can be entered by other users (mode " + modeInOctal(info.st_mode) + ")";
    return {};
}

PrivateFolder refusedFolder(const std::filesystem::path& folder, const std::string& why) {
    return PrivateFolder{{}, folder.string() + " " + why};
}

} // namespace

PrivateFolder PrivateFolder::at(const std::filesystem::path& folder) {
    // mkdir makes nothing through a symbolic link standing at the name: it fails with EEXIST.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return refusedFolder(folder, std::string("cannot be made: ") + std::strerror(errno));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return refusedFolder(folder, std::string("cannot be read: ") + std::strerror(errno));
    if (const std::string why = whyFolderIsNotPrivate(info); !why.empty())
        return refusedFolder(folder, why);
    return PrivateFolder{folder, {}};
}

PrivateFolder PrivateFolder::forUser() {
    // The base-directory rules: a relative value is ignored, and a runtime folder that is not
    // the user's own and closed to others is not used.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        const std::filesystem::path base = runtime.toStdString();
        struct stat info {};
        const std::string why = ::stat(base.c_str(), &info) == 0
                                    ? whyFolderIsNotPrivate(info)
                                    : std::string("cannot be read: ") + std::strerror(errno);
        if (why.empty())
            return at(base / "tandle");
        qCWarning(privateFolderLog).noquote()
            << "The runtime folder" << runtime << "is not used: it" << why.c_str();
    }
    // Qt gives no temporary folder when TMPDIR names none that exists.
    std::filesystem::path temporary = QDir::tempPath().toStdString();
    if (!temporary.is_absolute())
        temporary = "/tmp";
    return at(temporary / ("tandle-" + std::to_string(::getuid())));
}

} // namespace tandle
