#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Clock.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace tandle {

class HistoryStore;

// Remembers for 3 seconds whether a path exists, so rows redrawn often stat each path at most
// once per 3 seconds. Safe to use from any thread.
class FileExistenceCache {
public:
    static constexpr double freshSeconds = 3.0;
    // Past this many entries the table empties itself instead of evicting one by one.
    static constexpr std::size_t maxEntries = 500;

    explicit FileExistenceCache(const Clock& clock) : clock_(clock) {}
    FileExistenceCache(const FileExistenceCache&) = delete;
    FileExistenceCache& operator=(const FileExistenceCache&) = delete;

    // The process-wide cache on the system clock.
    static FileExistenceCache& shared();

    // Whether something exists at the path (symbolic links followed); a path that cannot be
    // checked counts as missing.
    bool exists(const std::string& path);

    // True when an image item's stored file or a file item's file has vanished; text items never
    // count as missing, nor does an image the store holds in memory until its file is written.
    bool isMissingOnDisk(const ClipboardItem& item, const HistoryStore& store);

    std::size_t entryCount() const;

private:
    struct CacheEntry {
        bool exists;
        double timestamp; // monotonic seconds, so a wall-clock jump never keeps an entry fresh
    };

    const Clock& clock_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, CacheEntry> entries_;
};

} // namespace tandle
