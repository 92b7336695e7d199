#pragma once

namespace tandle {

// SQLite's own unix file layer with one guard: the shared-memory file beside a history in WAL
// mode ("-shm") is mapped into memory, and a write into a mapping of a file made immutable
// (chattr +i) is a SIGBUS that ends the program. Before a connection writes into that memory, the
// guard asks whether the file can still be written: before each exclusive lock of it (a write
// transaction, a checkpoint, a recovery of the log's index), before the log's frames and a
// checkpoint's pages are written (the index of those frames is written right after), and before
// the lock a close takes to fold the log. When it cannot, the lock or the write fails as an I/O
// error, so the change is refused and tried again later; a reader that would only move its read
// mark is told that the mark is busy and reads with one already set, writing nothing; a close
// leaves the log for the next opening. What remains: the file made immutable between that look
// and the index's write (the index of one write's frames, microseconds), or during a write so
// large that SQLite spills its pages into the log before the commit (a refusal then has its
// rollback write into the index as well).
class GuardedVfs {
public:
    static constexpr const char* name = "tandle-guarded";
    // Registers the layer as the process's default, once, from any thread; connections opened
    // before keep the plain one. Done as the program is loaded, so that every connection of the
    // process is guarded, even one opened through another layer over the default.
    static void install();
};

} // namespace tandle
