#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

struct sqlite3_vfs;

namespace tandle::test {

// A slow (or full) disk for SQLite: while a delay is set, every write to a database file (its log
// included) first sleeps that long, so a write of many pages lasts as on a slow or busy disk.
// Made the default VFS while it lives, so connections opened meanwhile write through it; they
// must be closed before it goes.
class SlowWriteVfs {
public:
    SlowWriteVfs();
    ~SlowWriteVfs();
    SlowWriteVfs(const SlowWriteVfs&) = delete;
    SlowWriteVfs& operator=(const SlowWriteVfs&) = delete;

    // From any thread; zero writes at full speed.
    void setDelay(std::chrono::microseconds perWrite) { delay_.store(perWrite.count()); }
    // While set, a write that would make a file longer fails as on a full disk (SQLITE_FULL);
    // bytes already in a file can still be written over.
    void setFull(bool full) { full_.store(full); }
    // Writes made so far, slowed or not.
    long long writes() const { return writes_.load(); }
    // Runs on the writing thread before the next write (once), for a test that acts while a
    // write is under way.
    void beforeNextWrite(std::function<void()> action);

private:
    static SlowWriteVfs* current_;
    sqlite3_vfs* vfs_;
    std::atomic<long long> delay_{0};
    std::atomic<long long> writes_{0};
    std::atomic<bool> full_{false};
    std::mutex mutex_;
    std::function<void()> beforeNextWrite_;

    friend struct SlowFile;
};

} // namespace tandle::test
