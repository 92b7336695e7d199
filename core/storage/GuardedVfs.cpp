#include "core/storage/GuardedVfs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace tandle {

// Named apart: a batch of sources compiled as one shares its anonymous namespace.
namespace {
namespace shmGuard {

// SQLite's locks in the shared memory: the read marks are 4 to 7 (WAL_READ_LOCK(1..4)).
constexpr int firstReadMarkLock = 4;
constexpr int readMarkLockEnd = 8;
// How often a stream of writes (a large commit's frames, a checkpoint's pages) looks again.
constexpr auto writeLookInterval = std::chrono::milliseconds(1);

struct Guard {
    // The files whose writes are followed by writes into the shared memory.
    enum class Kind { database, log, other };
    Kind kind = Kind::other;
    std::string sharedMemory; // the "-shm" beside the database
    // What this connection mapped of it, by region (the database's file only).
    std::vector<void*> regions;
    std::size_t regionSize = 0;
    std::chrono::steady_clock::time_point lastLook{};
};

struct GuardedFile {
    sqlite3_file base;
    Guard* guard;
};

// SQLite's own file is placed after ours, aligned as SQLite aligns its allocations.
constexpr std::size_t realOffset = (sizeof(GuardedFile) + 15) & ~std::size_t{15};

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs guardedVfs{};

sqlite3_file* realFile(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + realOffset);
}
const sqlite3_io_methods& real(sqlite3_file* file) {
    return *realFile(file)->pMethods;
}
Guard& guardOf(sqlite3_file* file) {
    return *reinterpret_cast<GuardedFile*>(file)->guard;
}

bool immutable(const char* path) {
    struct statx status {};
    return ::statx(AT_FDCWD, path, AT_STATX_DONT_SYNC, 0, &status) == 0 &&
           (status.stx_attributes_mask & STATX_ATTR_IMMUTABLE) != 0 &&
           (status.stx_attributes & STATX_ATTR_IMMUTABLE) != 0;
}

// Whether a write into the shared memory would be refused by the kernel (a SIGBUS): the file at
// its path is immutable, or the pages this connection mapped would not take a write (the kernel
// is asked to make them writable as a write would, and says so instead of signalling; kernels
// before 5.14 do not know the question, and the path's flag alone answers).
bool sharedMemoryRefusesWrites(const Guard& guard) {
    const int savedErrno = errno;
    bool refuses = immutable(guard.sharedMemory.c_str());
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    for (void* region : guard.regions) {
        if (refuses || !region)
            continue;
        const auto start =
            reinterpret_cast<std::uintptr_t>(region) & ~static_cast<std::uintptr_t>(pageSize - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(region) + guard.regionSize;
        refuses =
            ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) != 0 &&
            errno == EFAULT;
    }
    // SQLite asks the OS error of a failure afterwards: an I/O error, as for a log that cannot be
    // written, not a permission (read-only file) the writer would wait for a reopening on.
    errno = refuses ? EIO : savedErrno;
    return refuses;
}

// A stream of writes looks at most every writeLookInterval.
bool refusesNow(Guard& guard) {
    const auto now = std::chrono::steady_clock::now();
    if (now - guard.lastLook < writeLookInterval)
        return false;
    guard.lastLook = now;
    return sharedMemoryRefusesWrites(guard);
}

int xClose(sqlite3_file* file) {
    const int result = real(file).xClose(realFile(file));
    delete reinterpret_cast<GuardedFile*>(file)->guard;
    reinterpret_cast<GuardedFile*>(file)->guard = nullptr;
    return result;
}
int xRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return real(file).xRead(realFile(file), buffer, amount, offset);
}
int xWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    Guard& guard = guardOf(file);
    // A log's frames are indexed in the shared memory once written, and a checkpoint's pages
    // are followed by its progress there; refused before, nothing is written into it.
    const bool followedBySharedMemory =
        guard.kind == Guard::Kind::log ||
        (guard.kind == Guard::Kind::database && !guard.regions.empty());
    if (followedBySharedMemory && refusesNow(guard))
        return SQLITE_IOERR_WRITE;
    return real(file).xWrite(realFile(file), buffer, amount, offset);
}
int xTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return real(file).xTruncate(realFile(file), size);
}
int xSync(sqlite3_file* file, int flags) {
    return real(file).xSync(realFile(file), flags);
}
int xFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return real(file).xFileSize(realFile(file), size);
}
int xLock(sqlite3_file* file, int level) {
    Guard& guard = guardOf(file);
    // A close takes the file's exclusive lock to fold the log, and then writes into the shared
    // memory without its locks: busy, the close leaves the log for the next opening.
    if (level == SQLITE_LOCK_EXCLUSIVE && guard.kind == Guard::Kind::database &&
        !guard.regions.empty() && sharedMemoryRefusesWrites(guard))
        return SQLITE_BUSY;
    return real(file).xLock(realFile(file), level);
}
int xUnlock(sqlite3_file* file, int level) {
    return real(file).xUnlock(realFile(file), level);
}
int xCheckReservedLock(sqlite3_file* file, int* out) {
    return real(file).xCheckReservedLock(realFile(file), out);
}
int xFileControl(sqlite3_file* file, int op, void* argument) {
    return real(file).xFileControl(realFile(file), op, argument);
}
int xSectorSize(sqlite3_file* file) {
    return real(file).xSectorSize(realFile(file));
}
int xDeviceCharacteristics(sqlite3_file* file) {
    return real(file).xDeviceCharacteristics(realFile(file));
}
int xShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory) {
    const int result = real(file).xShmMap(realFile(file), region, size, extend, memory);
    Guard& guard = guardOf(file);
    // A mapping SQLite made read-only is never written.
    if (result == SQLITE_OK && *memory && region >= 0) {
        if (guard.regions.size() <= static_cast<std::size_t>(region))
            guard.regions.resize(static_cast<std::size_t>(region) + 1, nullptr);
        guard.regions[static_cast<std::size_t>(region)] = const_cast<void*>(*memory);
        guard.regionSize = static_cast<std::size_t>(size);
    }
    return result;
}
int xShmLock(sqlite3_file* file, int offset, int count, int flags) {
    const bool takesExclusive = (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE);
    if (takesExclusive && sharedMemoryRefusesWrites(guardOf(file))) {
        // A read mark to be moved: busy, the reader takes one already set and writes nothing.
        if (offset >= firstReadMarkLock && offset + count <= readMarkLockEnd)
            return SQLITE_BUSY;
        return SQLITE_IOERR_SHMLOCK;
    }
    return real(file).xShmLock(realFile(file), offset, count, flags);
}
void xShmBarrier(sqlite3_file* file) {
    real(file).xShmBarrier(realFile(file));
}
int xShmUnmap(sqlite3_file* file, int deleteFlag) {
    Guard& guard = guardOf(file);
    guard.regions.clear();
    return real(file).xShmUnmap(realFile(file), deleteFlag);
}
int xFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page) {
    if (real(file).iVersion < 3 || !real(file).xFetch) {
        *page = nullptr;
        return SQLITE_OK;
    }
    return real(file).xFetch(realFile(file), offset, amount, page);
}
int xUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    if (real(file).iVersion < 3 || !real(file).xUnfetch)
        return SQLITE_OK;
    return real(file).xUnfetch(realFile(file), offset, page);
}

// SQLite asks a file's methods whether it has shared memory (a file opened without locks, as an
// immutable one, has none): one table for each.
constexpr sqlite3_io_methods withSharedMemory = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};
constexpr sqlite3_io_methods withoutSharedMemory = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* guarded = reinterpret_cast<GuardedFile*>(file);
    guarded->base.pMethods = nullptr;
    guarded->guard = new (std::nothrow) Guard;
    if (!guarded->guard)
        return SQLITE_NOMEM;
    Guard& guard = *guarded->guard;
    if (name && (flags & SQLITE_OPEN_MAIN_DB)) {
        guard.kind = Guard::Kind::database;
        guard.sharedMemory = std::string(name) + "-shm";
    } else if (name && (flags & SQLITE_OPEN_WAL)) {
        guard.kind = Guard::Kind::log;
        guard.sharedMemory = name;
        constexpr std::string_view logSuffix = "-wal";
        if (guard.sharedMemory.ends_with(logSuffix))
            guard.sharedMemory.replace(guard.sharedMemory.size() - logSuffix.size(),
                                       logSuffix.size(), "-shm");
        else
            guard.kind = Guard::Kind::other;
    }
    sqlite3_file* inner = realFile(file);
    const int result = realVfs->xOpen(realVfs, name, inner, flags, outFlags);
    // SQLite closes a file whose methods are set even when its opening failed.
    if (!inner->pMethods) {
        delete guarded->guard;
        guarded->guard = nullptr;
        return result;
    }
    const bool shared = inner->pMethods->iVersion >= 2 && inner->pMethods->xShmMap;
    guarded->base.pMethods = shared ? &withSharedMemory : &withoutSharedMemory;
    return result;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDirectory) {
    return realVfs->xDelete(realVfs, name, syncDirectory);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return realVfs->xAccess(realVfs, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs->xFullPathname(realVfs, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return realVfs->xDlOpen(realVfs, name);
}
void xDlError(sqlite3_vfs*, int size, char* message) {
    realVfs->xDlError(realVfs, size, message);
}
void (*xDlSym(sqlite3_vfs*, void* library, const char* symbol))() {
    return realVfs->xDlSym(realVfs, library, symbol);
}
void xDlClose(sqlite3_vfs*, void* library) {
    realVfs->xDlClose(realVfs, library);
}
int xRandomness(sqlite3_vfs*, int size, char* out) {
    return realVfs->xRandomness(realVfs, size, out);
}
int xSleep(sqlite3_vfs*, int microseconds) {
    return realVfs->xSleep(realVfs, microseconds);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return realVfs->xCurrentTime(realVfs, out);
}
int xGetLastError(sqlite3_vfs*, int size, char* out) {
    return realVfs->xGetLastError(realVfs, size, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return realVfs->xCurrentTimeInt64(realVfs, out);
}
int xSetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
    return realVfs->xSetSystemCall(realVfs, name, call);
}
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs*, const char* name) {
    return realVfs->xGetSystemCall(realVfs, name);
}
const char* xNextSystemCall(sqlite3_vfs*, const char* name) {
    return realVfs->xNextSystemCall(realVfs, name);
}

} // namespace shmGuard
} // namespace

void GuardedVfs::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        shmGuard::realVfs = sqlite3_vfs_find("unix");
        if (!shmGuard::realVfs)
            return;
        shmGuard::guardedVfs.iVersion = 3;
        shmGuard::guardedVfs.szOsFile =
            static_cast<int>(shmGuard::realOffset) + shmGuard::realVfs->szOsFile;
        shmGuard::guardedVfs.mxPathname = shmGuard::realVfs->mxPathname;
        shmGuard::guardedVfs.zName = name;
        shmGuard::guardedVfs.xOpen = shmGuard::xOpen;
        shmGuard::guardedVfs.xDelete = shmGuard::xDelete;
        shmGuard::guardedVfs.xAccess = shmGuard::xAccess;
        shmGuard::guardedVfs.xFullPathname = shmGuard::xFullPathname;
        shmGuard::guardedVfs.xDlOpen = shmGuard::xDlOpen;
        shmGuard::guardedVfs.xDlError = shmGuard::xDlError;
        shmGuard::guardedVfs.xDlSym = shmGuard::xDlSym;
        shmGuard::guardedVfs.xDlClose = shmGuard::xDlClose;
        shmGuard::guardedVfs.xRandomness = shmGuard::xRandomness;
        shmGuard::guardedVfs.xSleep = shmGuard::xSleep;
        shmGuard::guardedVfs.xCurrentTime = shmGuard::xCurrentTime;
        shmGuard::guardedVfs.xGetLastError = shmGuard::xGetLastError;
        shmGuard::guardedVfs.xCurrentTimeInt64 = shmGuard::xCurrentTimeInt64;
        shmGuard::guardedVfs.xSetSystemCall = shmGuard::xSetSystemCall;
        shmGuard::guardedVfs.xGetSystemCall = shmGuard::xGetSystemCall;
        shmGuard::guardedVfs.xNextSystemCall = shmGuard::xNextSystemCall;
        sqlite3_vfs_register(&shmGuard::guardedVfs, 1);
    });
}

namespace {
[[maybe_unused]] const bool guardedVfsInstalledAtStart = (GuardedVfs::install(), true);
} // namespace

} // namespace tandle
