/*
 * Puts a wrapper around SQLite's default VFS, so that a write passes through code that can run a
 * test's action, count it, delay it or refuse it before the real file gets it. The constructor
 * registers a copy of the real VFS with its own open function; that function opens the real file
 * beside the wrapper and fills a method table whose entries hand calls on to it. SQLite passes no
 * test object to these C functions, so they find the settings through current_ and the real VFS
 * through realSlowVfs. Both are single statics: one instance should live at a time.
 */
#include "tests/support/SlowWriteVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <thread>

namespace tandle::test {

SlowWriteVfs* SlowWriteVfs::current_ = nullptr;

// A file of the slow VFS: the real file's methods, each write delayed on the way.
struct SlowFile {
    // Must stay the first member: SQLite knows the file by this part alone, and the methods cast
    // its address back to SlowFile.
    sqlite3_file base;
    // Allocated in openSlowFile and freed in close, as its size is known only from the real VFS at
    // run time.
    sqlite3_file* real;
    // Kept in the file itself, since base.pMethods points here for as long as the file is open.
    sqlite3_io_methods methods;

    static sqlite3_file* realOf(sqlite3_file* file) {
        return reinterpret_cast<SlowFile*>(file)->real;
    }
    // The order is the test's action, the count, the delay, the check for a full disk, then the
    // real write.
    static int write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
        if (auto* vfs = SlowWriteVfs::current_) {
            std::function<void()> action;
            {
                // Taken out under the lock but run after it is released, so the action may itself
                // call beforeNextWrite without a deadlock.
                std::lock_guard lock(vfs->mutex_);
                action = std::move(vfs->beforeNextWrite_);
                // A moved-from std::function may still hold something; clearing it makes sure the
                // action runs once.
                vfs->beforeNextWrite_ = nullptr;
            }
            if (action)
                action();
            // Counted before the check for a full disk, so a refused write counts too.
            ++vfs->writes_;
            if (const auto delay = vfs->delay_.load(); delay > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(delay));
        }
        auto* real = realOf(file);
        if (auto* vfs = SlowWriteVfs::current_; vfs && vfs->full_.load()) {
            sqlite3_int64 size = 0;
            // With a file of 4096 bytes, writing 4096 at offset 0 ends at 4096 and passes; at
            // offset 4096 it would end at 8192 and is refused. A file whose size cannot be read is
            // refused as well.
            if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || offset + amount > size)
                return SQLITE_FULL;
        }
        return real->pMethods->xWrite(real, buffer, amount, offset);
    }
    static int close(sqlite3_file* file) {
        auto* real = realOf(file);
        const int result = real->pMethods->xClose(real);
        // Freed whatever xClose returned; the memory of the wrapper is SQLite's own.
        sqlite3_free(real);
        return result;
    }
// The real file replaces the wrapper in the call, because the real methods cast it to their own
// type. Methods that take nothing but the file are written out below, as the macro needs an
// argument after the comma.
#define TANDLE_FORWARD(name, signature, ...)                                                       \
    static int name signature {                                                                    \
        auto* real = realOf(file);                                                                 \
        return real->pMethods->name(real, __VA_ARGS__);                                            \
    }
    TANDLE_FORWARD(xRead, (sqlite3_file * file, void* b, int n, sqlite3_int64 o), b, n, o)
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

sqlite3_vfs* realSlowVfs = nullptr;

int openSlowFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* slow = reinterpret_cast<SlowFile*>(file);
    slow->real = static_cast<sqlite3_file*>(sqlite3_malloc(realSlowVfs->szOsFile));
    if (!slow->real)
        return SQLITE_NOMEM;
    // Zeroed so that pMethods reads as null unless xOpen sets it, which the check below relies on.
    std::memset(slow->real, 0, static_cast<std::size_t>(realSlowVfs->szOsFile));
    const int result = realSlowVfs->xOpen(realSlowVfs, name, slow->real, flags, outFlags);
    if (result != SQLITE_OK || !slow->real->pMethods) {
        sqlite3_free(slow->real);
        // SQLite closes a file after a failed open if its methods are set; null keeps it from
        // reaching the freed real file.
        file->pMethods = nullptr;
        return result;
    }
    // Version 2: every page is written through xWrite, none through a memory map.
    slow->methods = sqlite3_io_methods{2,
                                       &SlowFile::close,
                                       &SlowFile::xRead,
                                       &SlowFile::write,
                                       &SlowFile::xTruncate,
                                       &SlowFile::xSync,
                                       &SlowFile::xFileSize,
                                       &SlowFile::xLock,
                                       &SlowFile::xUnlock,
                                       &SlowFile::xCheckReservedLock,
                                       &SlowFile::xFileControl,
                                       &SlowFile::sectorSize,
                                       &SlowFile::deviceCharacteristics,
                                       &SlowFile::xShmMap,
                                       &SlowFile::xShmLock,
                                       &SlowFile::shmBarrier,
                                       &SlowFile::xShmUnmap,
                                       nullptr,
                                       nullptr};
    file->pMethods = &slow->methods;
    return SQLITE_OK;
}

} // namespace

SlowWriteVfs::SlowWriteVfs() {
    // Looked up before the wrapper is registered: afterwards the default would be the wrapper, and
    // its open would call itself.
    realSlowVfs = sqlite3_vfs_find(nullptr);
    // The copy keeps the real VFS's other functions and data, so deleting files, paths and time
    // work as before.
    vfs_ = new sqlite3_vfs(*realSlowVfs);
    vfs_->zName = "tandle_slow_write";
    // SQLite allocates this many bytes for a file before xOpen, so it must cover the whole
    // SlowFile.
    vfs_->szOsFile = static_cast<int>(sizeof(SlowFile));
    vfs_->xOpen = &openSlowFile;
    current_ = this;
    sqlite3_vfs_register(vfs_, 1);
}

void SlowWriteVfs::beforeNextWrite(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    beforeNextWrite_ = std::move(action);
}

SlowWriteVfs::~SlowWriteVfs() {
    // SQLite keeps the pointer in its list, so it is taken out before the memory goes.
    sqlite3_vfs_unregister(vfs_);
    current_ = nullptr;
    delete vfs_;
}

} // namespace tandle::test
