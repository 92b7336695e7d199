#pragma once

#include "core/support/Executor.h"
#include "tandle/system/MemoryPressureSource.h"

#include <functional>
#include <memory>
#include <string>

namespace tandle {

class AppIconCache;
class ThumbnailCache;

// Empties or shrinks the in-memory caches when the system reports memory pressure and three
// minutes after the interface was last put away. Main thread only.
class MemoryCoordinator {
public:
    struct Caches {
        ThumbnailCache& thumbnails;
        AppIconCache& appIcons;
        // Empties the link-preview memory and bumps its update tick; nothing until that cache
        // exists.
        std::function<void()> trimLinkPreviews;
        // Hands free heap memory back to the system.
        std::function<void()> releaseFreeMemory = defaultReleaseFreeMemory;
        // Frees the history database's page cache that no read holds; nothing when empty.
        std::function<void()> releaseDatabaseMemory;
        // Destroys hidden windows that are built again when needed: the panels of presentations
        // no longer chosen, the preview. On aggressive trims only.
        std::function<void()> releaseHiddenWindows;
    };

    static constexpr double defaultIdleDelay = 180.0;

    MemoryCoordinator(Executor& executor, MemoryPressureSource& pressure, Caches caches);
    ~MemoryCoordinator();
    MemoryCoordinator(const MemoryCoordinator&) = delete;
    MemoryCoordinator& operator=(const MemoryCoordinator&) = delete;

    // Starts the pressure source once; later calls do nothing.
    void startMonitoring();
    bool isMonitoring() const { return monitoring_; }

    // The application stopped being active: same as the panels being hidden.
    void handleAppResignedActive() { scheduleIdleTrim(); }
    // (Re)starts the one idle timer: one trim `idleDelay` seconds after the latest call.
    void scheduleIdleTrim();
    // A panel shows again: its rows are drawn from the caches, so the pending trim is dropped.
    void cancelIdleTrim() { idleTicket_.reset(); }
    bool hasPendingIdleTrim() const;

    void trimCaches(bool aggressive, const std::string& reason);
    // Gives back what nothing uses (the database's idle page cache, then free heap pages)
    // without emptying a cache: after start-up, whose reads leave both behind, and in a trim.
    void releaseFreeMemory();

    double idleDelay = defaultIdleDelay;

    static void defaultReleaseFreeMemory();
    // Once, before any thread starts: large blocks (copied pictures, their decoded pixels,
    // files read whole) get pages of their own from the system and give them back when freed,
    // and background threads share a few heaps instead of keeping one each.
    static void tuneAllocator();

private:
    Executor& executor_;
    MemoryPressureSource& pressure_;
    Caches caches_;
    bool monitoring_ = false;
    // The pending timer's ticket; a newer schedule replaces it, which voids the older firing.
    std::shared_ptr<int> idleTicket_;
    std::shared_ptr<bool> alive_;
};

} // namespace tandle
