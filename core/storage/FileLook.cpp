/*
 * Swaps the "open" call of SQLite's unix VFS for a wrapper that notes each successful open, path
 * and descriptor, in the list of the watch living on the current thread. mainFileOf finds the
 * connection's descriptor there by file name and reads the file's identity through it. The watch
 * must therefore exist before the connection opens, on the same thread, and be asked while that
 * descriptor is still open.
 */
#include "core/storage/FileLook.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>

namespace tandle::historyFile {

namespace {

using OpenCall = int (*)(const char*, int, int);
OpenCall realOpen = nullptr;
// Points into the living watch's own member, so its destructor must clear this; null means nothing
// is noted.
thread_local std::vector<std::pair<std::string, int>>* watched = nullptr;

int watchedOpen(const char* path, int flags, int mode) {
    const int fd = realOpen(path, flags, mode);
    if (fd >= 0 && watched) {
        // Noting may allocate and disturb errno; the caller gets it as the real open left it.
        const int savedErrno = errno;
        watched->emplace_back(path, fd);
        errno = savedErrno;
    }
    return fd;
}

// The unix layer's own call, replaced once as the program is loaded (before any thread opens a
// file through it); every layer over it opens through it.
void installOpenWatch() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs* unixVfs = sqlite3_vfs_find("unix");
        if (!unixVfs || unixVfs->iVersion < 3 || !unixVfs->xGetSystemCall ||
            !unixVfs->xSetSystemCall)
            return;
        realOpen = reinterpret_cast<OpenCall>(unixVfs->xGetSystemCall(unixVfs, "open"));
        if (realOpen)
            unixVfs->xSetSystemCall(unixVfs, "open",
                                    reinterpret_cast<sqlite3_syscall_ptr>(watchedOpen));
    });
}

[[maybe_unused]] const bool openWatchInstalledAtStart = (installOpenWatch(), true);

FileLook lookAt(int dirFd, const char* path, int flags) {
    FileLook look;
    struct statx status {};
    if (::statx(dirFd, path, flags, STATX_INO | STATX_BTIME, &status) != 0)
        return look;
    look.present = true;
    // Major 8 and minor 1 give 0x800000001.
    look.device = (std::uint64_t{status.stx_dev_major} << 32) | status.stx_dev_minor;
    look.inode = status.stx_ino;
    // Without a birth time from the file system this stays 0, and only device and inode tell files
    // apart.
    if (status.stx_mask & STATX_BTIME)
        look.bornNanoseconds = static_cast<std::int64_t>(status.stx_btime.tv_sec) * 1'000'000'000 +
                               status.stx_btime.tv_nsec;
    return look;
}

} // namespace

FileLook lookAt(const std::filesystem::path& file) {
    return lookAt(AT_FDCWD, file.c_str(), 0);
}

OpeningWatch::OpeningWatch() {
    installOpenWatch();
    watched = &opened_;
}

OpeningWatch::~OpeningWatch() {
    watched = nullptr;
}

std::optional<FileLook> OpeningWatch::mainFileOf(sqlite3* db) const {
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!name)
        return std::nullopt;
    // Newest first, so a path opened twice gives its latest descriptor.
    for (auto each = opened_.rbegin(); each != opened_.rend(); ++each)
        if (each->first == name)
            return lookAt(each->second, "", AT_EMPTY_PATH);
    return std::nullopt;
}

} // namespace tandle::historyFile
