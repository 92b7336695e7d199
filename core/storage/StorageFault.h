#pragma once

#include <string>

namespace tandle {

// Why a write to the history file did not happen, as far as the user can act on it.
// sharedMemory: the history's shared-memory file ("-shm", beside it) takes no writes (made
// immutable, another owner), while the history file itself could be written.
enum class StorageFaultKind { diskFull, readOnly, locked, sharedMemory, other };

// One failed write: SQLite's primary result code and message.
struct StorageFault {
    StorageFaultKind kind = StorageFaultKind::other;
    int code = 0;
    std::string message;
    // The images folder refused an image's file, not the history file its row.
    bool imageFile = false;

    // Classifies an (extended) SQLite result code and the OS error behind it (0 for none).
    static StorageFaultKind kindOf(int sqliteCode, int systemErrno = 0);
    // Whether trying the same write again may see it pass: a full disk, a lock, a folder that
    // takes files again, a disk that errs now and then. Not so for what the write itself is
    // refused for (a value too large, a constraint), which no retry changes.
    bool mayPass() const;
    // What happened, in the one wording the log and the notices share: "disk full", "the
    // history file is read-only" (whether SQLite said read-only or an I/O error of a file that
    // takes no writes), "the history file is locked by another program", "the history's
    // shared-memory file can't be written", else SQLite's message.
    std::string whatHappened() const;
};

} // namespace tandle
