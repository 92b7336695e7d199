/*
 * Puts a counting layer between SQLite and its default VFS. The constructor registers a copy of
 * that VFS as the new default with only the name, file size and open function changed. Each file
 * opened through it wraps a real file and forwards every call, while reads are counted and can be
 * made to fail on the object that current_ points to. One such object may live at a time, since
 * the real VFS and current_ are shared by all files.
 */
#include "ReadCountingVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace tandle::test {

ReadCountingVfs* ReadCountingVfs::current_ = nullptr;

// A file of the counting VFS: the real file's methods, reads counted on the way.
struct CountingFile {
    // Must stay the first member: SQLite sees only a sqlite3_file, and realOf() casts that pointer
    // back to the whole struct.
    sqlite3_file base;
    sqlite3_file* real;
    sqlite3_io_methods methods;

    static sqlite3_file* realOf(sqlite3_file* file) {
        return reinterpret_cast<CountingFile*>(file)->real;
    }
    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
        // Without a current object, reads still go through, uncounted.
        if (auto* vfs = ReadCountingVfs::current_) {
            ++vfs->reads_;
            // Fails as many reads as failing_ holds: at 2, the next two fail and the third reaches
            // the file. The second test decides when threads race for the last one, as only the
            // thread that took a positive value fails. Failed reads are counted as well.
            if (vfs->failing_.load() > 0 && vfs->failing_.fetch_sub(1) > 0)
                return SQLITE_IOERR_READ;
        }
        auto* real = realOf(file);
        return real->pMethods->xRead(real, buffer, amount, offset);
    }
    static int close(sqlite3_file* file) {
        auto* real = realOf(file);
        const int result = real->pMethods->xClose(real);
        // The real file's memory came from openFile(), so it is freed here once its own close has
        // run; the wrapper's memory belongs to SQLite.
        sqlite3_free(real);
        return result;
    }
// Defines a method that hands its arguments to the real file. Methods with no argument besides the
// file are written out below, as the macro would leave them a trailing comma.
#define TANDLE_FORWARD(name, signature, ...)                                                       \
    static int name signature {                                                                    \
        auto* real = realOf(file);                                                                 \
        return real->pMethods->name(real, __VA_ARGS__);                                            \
    }
    TANDLE_FORWARD(xWrite, (sqlite3_file * file, const void* b, int n, sqlite3_int64 o), b, n, o)
    TANDLE_FORWARD(xTruncate, (sqlite3_file * file, sqlite3_int64 size), size)
    TANDLE_FORWARD(xSync, (sqlite3_file * file, int flags), flags)
    TANDLE_FORWARD(xFileSize, (sqlite3_file * file, sqlite3_int64* size), size)
    TANDLE_FORWARD(xLock, (sqlite3_file * file, int lock), lock)
    TANDLE_FORWARD(xUnlock, (sqlite3_file * file, int lock), lock)
    TANDLE_FORWARD(xCheckReservedLock, (sqlite3_file * file, int* out), out)
    TANDLE_FORWARD(xFileControl, (sqlite3_file * file, int op, void* arg), op, arg)
    TANDLE_FORWARD(xShmMap, (sqlite3_file * file, int a, int b, int c, void volatile** d), a, b, c,
                   d)
    TANDLE_FORWARD(xShmLock, (sqlite3_file * file, int a, int b, int c), a, b, c)
    TANDLE_FORWARD(xShmUnmap, (sqlite3_file * file, int deleting), deleting)
#undef TANDLE_FORWARD
    static int sectorSize(sqlite3_file* file) {
        auto* real = realOf(file);
        return real->pMethods->xSectorSize(real);
    }
    static int deviceCharacteristics(sqlite3_file* file) {
        auto* real = realOf(file);
        return real->pMethods->xDeviceCharacteristics(real);
    }
    static void shmBarrier(sqlite3_file* file) {
        auto* real = realOf(file);
        real->pMethods->xShmBarrier(real);
    }
};

namespace {

sqlite3_vfs* realVfs = nullptr;

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* counting = reinterpret_cast<CountingFile*>(file);
    // SQLite allocates only the wrapper, so the real file needs a block of its own, in the size
    // its VFS asks for.
    counting->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs->szOsFile));
    if (!counting->real)
        return SQLITE_NOMEM;
    // Zeroed so that pMethods is null unless the real open sets it, which the test below relies
    // on.
    std::memset(counting->real, 0, static_cast<std::size_t>(realVfs->szOsFile));
    const int result = realVfs->xOpen(realVfs, name, counting->real, flags, outFlags);
    if (result != SQLITE_OK || !counting->real->pMethods) {
        sqlite3_free(counting->real);
        // Null methods tell SQLite not to call close for this file, which is why the real file's
        // memory is already freed above.
        file->pMethods = nullptr;
        return result;
    }
    // Version 2: every page is read through xRead, none mapped.
    counting->methods = sqlite3_io_methods{2,
                                           &CountingFile::close,
                                           &CountingFile::read,
                                           &CountingFile::xWrite,
                                           &CountingFile::xTruncate,
                                           &CountingFile::xSync,
                                           &CountingFile::xFileSize,
                                           &CountingFile::xLock,
                                           &CountingFile::xUnlock,
                                           &CountingFile::xCheckReservedLock,
                                           &CountingFile::xFileControl,
                                           &CountingFile::sectorSize,
                                           &CountingFile::deviceCharacteristics,
                                           &CountingFile::xShmMap,
                                           &CountingFile::xShmLock,
                                           &CountingFile::shmBarrier,
                                           &CountingFile::xShmUnmap,
                                           nullptr,
                                           nullptr};
    // The table lives inside the file, so it stays valid as long as the file is open.
    file->pMethods = &counting->methods;
    return SQLITE_OK;
}

} // namespace

ReadCountingVfs::ReadCountingVfs() {
    // Must come before the registration below, after which the default would be the counting VFS
    // itself and opening a file would call itself without end.
    realVfs = sqlite3_vfs_find(nullptr);
    vfs_ = new sqlite3_vfs(*realVfs);
    vfs_->zName = "tandle_counting";
    // SQLite allocates this many bytes for each file, so it has to be the wrapper's size and not
    // the real file's.
    vfs_->szOsFile = static_cast<int>(sizeof(CountingFile));
    vfs_->xOpen = &openFile;
    current_ = this;
    // The 1 makes it the default, so databases opened without naming a VFS are counted too.
    sqlite3_vfs_register(vfs_, 1);
}

ReadCountingVfs::~ReadCountingVfs() {
    // SQLite keeps the pointer it was given, so the VFS is unregistered before it is deleted.
    // Connections opened through it must be closed by then, as they point to it too.
    sqlite3_vfs_unregister(vfs_);
    current_ = nullptr;
    delete vfs_;
}

} // namespace tandle::test
