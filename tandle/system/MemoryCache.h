/*
 * Pairs a list in order of use with a hash index of iterators into it, so lookup, reordering and
 * eviction need no search through the list. Both hold the same entries, and the running cost is
 * the sum of theirs; one mutex guards all three.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tandle {

// A self-evicting memory cache with a count limit and a total cost limit, safe to use from any
// thread. When either limit is passed the least recently used entries go first.
template <typename Key, typename Value, typename Hash = std::hash<Key>> class MemoryCache {
public:
    MemoryCache(std::size_t countLimit, std::int64_t totalCostLimit)
        : countLimit_(countLimit), costLimit_(totalCostLimit) {}

    // Hands out a copy, so the caller's value survives a later eviction. A hit also counts as a
    // use.
    std::optional<Value> object(const Key& key) {
        std::lock_guard lock(mutex_);
        auto found = index_.find(key);
        if (found == index_.end())
            return std::nullopt;
        // Splicing moves the node without invalidating its iterator, so the index needs no update.
        order_.splice(order_.begin(), order_, found->second);
        return found->second->value;
    }

    void setObject(const Key& key, Value value, std::int64_t cost) {
        std::lock_guard lock(mutex_);
        // Replacing a key first takes the old entry's cost off the total, so it is not counted
        // twice.
        if (auto found = index_.find(key); found != index_.end())
            eraseLocked(found->second);
        order_.push_front(Entry{key, std::move(value), cost});
        index_.emplace(key, order_.begin());
        totalCost_ += cost;
        // An entry that costs more than the whole limit does not stay: the older ones go first,
        // then the new one itself.
        evictLocked();
    }

    void removeAllObjects() {
        std::lock_guard lock(mutex_);
        order_.clear();
        index_.clear();
        totalCost_ = 0;
    }

    std::int64_t totalCostLimit() const {
        std::lock_guard lock(mutex_);
        return costLimit_;
    }
    // Lowering the limit evicts down to it at once.
    void setTotalCostLimit(std::int64_t limit) {
        std::lock_guard lock(mutex_);
        costLimit_ = limit;
        evictLocked();
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return index_.size();
    }
    std::int64_t totalCost() const {
        std::lock_guard lock(mutex_);
        return totalCost_;
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::int64_t cost;
    };
    using Iterator = typename std::list<Entry>::iterator;

    // The caller must hold the mutex, which is not recursive. The index goes before the list node
    // because the key passed to it lives in that node.
    void eraseLocked(Iterator it) {
        totalCost_ -= it->cost;
        index_.erase(it->key);
        order_.erase(it);
    }
    void evictLocked() {
        // With a cost limit of 100 and costs 60, 30 and 40 from newest to oldest, the 40 goes and
        // eviction stops at 90.
        while (!order_.empty() && (index_.size() > countLimit_ || totalCost_ > costLimit_))
            eraseLocked(std::prev(order_.end()));
    }

    mutable std::mutex mutex_;
    std::list<Entry> order_; // most recently used first
    std::unordered_map<Key, Iterator, Hash> index_;
    std::size_t countLimit_;
    std::int64_t costLimit_;
    std::int64_t totalCost_ = 0;
};

} // namespace tandle
