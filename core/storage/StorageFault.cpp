/*
 * Sorts SQLite's result codes into a few fault kinds, then answers from the kind whether a retry
 * may help and how to word the failure. The stored code and message matter only for faults of kind
 * other, so the kind has to be set before either question is asked.
 */
#include "core/storage/StorageFault.h"

#include <sqlite3.h>

#include <cerrno>

namespace tandle {

StorageFaultKind StorageFault::kindOf(int sqliteCode, int systemErrno) {
    // An extended code keeps its primary code in the low byte: SQLITE_IOERR_WRITE, 778, masks to
    // 10, SQLITE_IOERR.
    switch (sqliteCode & 0xff) {
    case SQLITE_FULL:
        return StorageFaultKind::diskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return StorageFaultKind::readOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StorageFaultKind::locked;
    case SQLITE_IOERR:
        // A file system that runs out of space mid-write reports it as an I/O error.
        return systemErrno == ENOSPC || systemErrno == EDQUOT ? StorageFaultKind::diskFull
               : systemErrno == EROFS || systemErrno == EPERM || systemErrno == EACCES
                   ? StorageFaultKind::readOnly
                   : StorageFaultKind::other;
    default:
        return StorageFaultKind::other;
    }
}

bool StorageFault::mayPass() const {
    if (imageFile || kind != StorageFaultKind::other)
        return true;
    // Only a fault of kind other on the history file gets here. These four refusals come from the
    // statement or its values, so the same write would be refused again.
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return false;
    default:
        return true;
    }
}

std::string StorageFault::whatHappened() const {
    switch (kind) {
    case StorageFaultKind::diskFull:
        return "disk full";
    case StorageFaultKind::readOnly:
        return "the history file is read-only";
    case StorageFaultKind::locked:
        return "the history file is locked by another program";
    case StorageFaultKind::sharedMemory:
        return "the history's shared-memory file can't be written";
    case StorageFaultKind::other:
        break;
    }
    return message.empty() ? std::string("unknown error") : message;
}

} // namespace tandle
