#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tandle {

// Lets the program's own writes go before background writers on connections of their own (the
// search index build). While an operation of the program's connection waits for the file's
// write lock, it says so (waiting); a background writer then ends its transaction at its next
// step and keeps out of the file until that operation has ended (settled). Any thread.
class ForegroundWrites {
public:
    // The longest a background writer keeps out at once: a write of the program that cannot
    // get in (another program holds the file) must not stop it for good.
    static constexpr auto longestYield = std::chrono::milliseconds(200);

    // An operation of the program waits for the lock.
    void waiting();
    // That operation has ended, with the lock or without it.
    void settled();
    bool isWaiting() const;
    // Returns once no operation of the program waits, or after longestYield.
    void yield();

private:
    mutable std::mutex mutex_;
    std::condition_variable settled_;
    bool waiting_ = false;
};

// The mutex that serializes the operations of the program's connection (its serial queue): an
// operation that waited for the write lock is settled as it lets the mutex go.
class OperationMutex {
public:
    explicit OperationMutex(ForegroundWrites& writes) : writes_(writes) {}
    void lock() { mutex_.lock(); }
    void unlock() {
        if (waited_) {
            waited_ = false;
            writes_.settled();
        }
        mutex_.unlock();
    }
    // Called by the holder while it waits for the lock.
    void noteWait() {
        if (!waited_) {
            waited_ = true;
            writes_.waiting();
        }
    }

private:
    ForegroundWrites& writes_;
    std::mutex mutex_;
    bool waited_ = false;
};

} // namespace tandle
