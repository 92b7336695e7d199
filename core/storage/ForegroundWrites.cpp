/*
 * Keeps one flag under a mutex: waiting sets it, settled clears it and wakes sleepers, and yield
 * sleeps until it is clear or longestYield has passed.
 */
#include "core/storage/ForegroundWrites.h"

namespace tandle {

void ForegroundWrites::waiting() {
    std::lock_guard lock(mutex_);
    waiting_ = true;
}

void ForegroundWrites::settled() {
    {
        std::lock_guard lock(mutex_);
        waiting_ = false;
    }
    settled_.notify_all();
}

bool ForegroundWrites::isWaiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void ForegroundWrites::yield() {
    std::unique_lock lock(mutex_);
    settled_.wait_for(lock, longestYield, [this] { return !waiting_; });
}

} // namespace tandle
