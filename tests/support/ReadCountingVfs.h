#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

struct sqlite3_vfs;

namespace tandle::test {

// Counts the pages SQLite reads from files, for a test that checks what an operation reads (how
// deep into a long value's chain of pages it goes), and can make reads fail as a bad disk does.
// Made the default VFS while it lives, so connections opened meanwhile read through it; they must
// be closed before it goes.
class ReadCountingVfs {
public:
    ReadCountingVfs();
    ~ReadCountingVfs();
    ReadCountingVfs(const ReadCountingVfs&) = delete;
    ReadCountingVfs& operator=(const ReadCountingVfs&) = delete;

    // Reads of the database files (the write-ahead log's and journals' included) so far.
    std::int64_t reads() const { return reads_.load(); }
    // The next `count` reads of any of those files fail as on a bad disk (an I/O error).
    void failNextReads(int count) { failing_.store(count); }
    int failuresLeft() const { return std::max(failing_.load(), 0); }

private:
    static ReadCountingVfs* current_;
    sqlite3_vfs* vfs_;
    std::atomic<std::int64_t> reads_{0};
    std::atomic<int> failing_{0};

    friend struct CountingFile;
};

} // namespace tandle::test
