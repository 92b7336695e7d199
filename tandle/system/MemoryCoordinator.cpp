#include "tandle/system/MemoryCoordinator.h"

#include "core/support/Log.h"
#include "tandle/system/AppIconCache.h"
#include "tandle/system/ThumbnailCache.h"

#include <QPixmapCache>

#include <malloc.h>

namespace tandle {

namespace {

constexpr int largeBlockBytes = 256 * 1024;
constexpr int heapCount = 2;

} // namespace

MemoryCoordinator::MemoryCoordinator(Executor& executor, MemoryPressureSource& pressure,
                                     Caches caches)
    : executor_(executor), pressure_(pressure), caches_(std::move(caches)),
      alive_(std::make_shared<bool>(true)) {}

MemoryCoordinator::~MemoryCoordinator() {
    *alive_ = false;
}

void MemoryCoordinator::defaultReleaseFreeMemory() {
    ::malloc_trim(0);
}

void MemoryCoordinator::tuneAllocator() {
#ifdef __GLIBC__
    // By default the threshold for a block of its own rises to the size of each such block
    // freed, up to 32 MiB: after one 4K picture, every later one is carved from a heap, whose
    // freed top stays resident below twice that size. A fixed threshold keeps the large blocks
    // apart and the heaps' trim at its small default.
    ::mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
    // One heap per thread that ever allocated (up to eight per core) each keep their own free
    // pages; a pool thread decoding a picture rarely allocates small blocks enough to contend.
    ::mallopt(M_ARENA_MAX, heapCount);
#endif
}

void MemoryCoordinator::startMonitoring() {
    if (monitoring_)
        return;
    monitoring_ = true;
    std::weak_ptr<bool> alive = alive_;
    pressure_.start([this, alive](MemoryPressureLevel level) {
        const auto token = alive.lock();
        if (!token || !*token)
            return;
        const bool critical = level == MemoryPressureLevel::critical;
        trimCaches(critical,
                   critical ? "OS critical memory pressure" : "OS warning memory pressure");
    });
}

void MemoryCoordinator::scheduleIdleTrim() {
    idleTicket_ = std::make_shared<int>(0);
    std::weak_ptr<int> ticket = idleTicket_;
    executor_.postMainAfter(idleDelay, [this, ticket] {
        const auto current = ticket.lock();
        if (!current || current != idleTicket_)
            return;
        idleTicket_.reset();
        trimCaches(true, "3-minute UI idle timeout");
    });
}

bool MemoryCoordinator::hasPendingIdleTrim() const {
    return idleTicket_ != nullptr;
}

void MemoryCoordinator::trimCaches(bool aggressive, const std::string& reason) {
    Log::info("Clipboard", "Trimming memory caches: " + reason);
    auto& thumbnails = caches_.thumbnails.cache();
    if (aggressive) {
        thumbnails.removeAllObjects();
    } else {
        // Halving the budget for a moment evicts down to half and keeps the budget.
        const auto limit = thumbnails.totalCostLimit();
        thumbnails.setTotalCostLimit(limit / 2);
        thumbnails.setTotalCostLimit(limit);
    }
    caches_.appIcons.removeAllIcons();
    if (caches_.trimLinkPreviews)
        caches_.trimLinkPreviews();
    // Drawn symbols, icons and style pieces, drawn again when next needed.
    if (aggressive)
        QPixmapCache::clear();
    if (aggressive && caches_.releaseHiddenWindows)
        caches_.releaseHiddenWindows();
    releaseFreeMemory();
}

void MemoryCoordinator::releaseFreeMemory() {
    // The database first: the pages it frees go back to the system in the same call.
    if (caches_.releaseDatabaseMemory)
        caches_.releaseDatabaseMemory();
    if (caches_.releaseFreeMemory)
        caches_.releaseFreeMemory();
}

} // namespace tandle
