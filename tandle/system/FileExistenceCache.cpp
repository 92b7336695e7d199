/*
 * Answers whether paths exist from a table of recent checks, and uses those answers to tell
 * whether a clipboard item's file is gone. A miss goes to the file system and stores its result,
 * found or not, for the next caller.
 */
#include "tandle/system/FileExistenceCache.h"

#include "core/store/HistoryStore.h"

#include <filesystem>
#include <system_error>

namespace tandle {

FileExistenceCache& FileExistenceCache::shared() {
    static auto* cache = new FileExistenceCache(SystemClock::shared());
    return *cache;
}

bool FileExistenceCache::exists(const std::string& path) {
    const double now = clock_.monotonicSeconds();
    {
        // The lock is dropped before the disk check, so a slow disk does not block other callers;
        // two threads may then check the same path, and the later store wins.
        std::lock_guard guard(lock_);
        if (auto found = entries_.find(path);
            found != entries_.end() && now - found->second.timestamp < freshSeconds)
            return found->second.exists;
    }
    std::error_code error;
    const bool answer = !path.empty() && std::filesystem::exists(path, error) && !error;
    std::lock_guard guard(lock_);
    // Tested before the insert, so the table can reach 501 entries; the next miss empties it and
    // leaves one.
    if (entries_.size() > maxEntries)
        entries_.clear();
    entries_[path] = CacheEntry{answer, now};
    return answer;
}

bool FileExistenceCache::isMissingOnDisk(const ClipboardItem& item, const HistoryStore& store) {
    switch (item.kind) {
    case ItemKind::image: {
        // Held, its bytes stand in for the file the folder has not taken yet.
        if (store.heldImage(item.id))
            return false;
        const auto file = store.imageURL(item);
        return file && !exists(file->string());
    }
    case ItemKind::file:
        return item.filePath && !exists(*item.filePath);
    case ItemKind::text:
        return false;
    }
    return false;
}

std::size_t FileExistenceCache::entryCount() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

} // namespace tandle
