/*
 * Keeps byte windows in a map and, beside it, a list of the same keys in order of use; a window
 * holds its own place in that list, so a hit or a removal needs no walk through it.
 */
#include "core/storage/PieceCache.h"

namespace tandle {

const std::string* PieceCache::find(std::int64_t rowid, int column, std::int64_t from,
                                    std::int64_t to) {
    const auto found = windows_.find({rowid, column, from});
    if (found == windows_.end() || found->second.to < to)
        return nullptr;
    // Splicing moves the node and leaves `used` valid.
    order_.splice(order_.begin(), order_, found->second.used);
    return &found->second.bytes;
}

void PieceCache::keep(std::int64_t rowid, int column, std::int64_t from, std::int64_t to,
                      std::string window) {
    if (window.size() > capacity_)
        return;
    const Key key{rowid, column, from};
    if (const auto found = windows_.find(key); found != windows_.end()) {
        bytes_ -= found->second.bytes.size();
        order_.erase(found->second.used);
        windows_.erase(found);
    }
    // With a capacity of 100, 90 held and 30 coming, the oldest go until at most 70 remain.
    while (!order_.empty() && bytes_ + window.size() > capacity_) {
        const auto oldest = windows_.find(order_.back());
        bytes_ -= oldest->second.bytes.size();
        windows_.erase(oldest);
        order_.pop_back();
    }
    bytes_ += window.size();
    order_.push_front(key);
    windows_.emplace(key, Window{to, std::move(window), order_.begin()});
}

void PieceCache::checkVersion(std::int64_t version) {
    if (version_ != version)
        clear();
    // Set after clear(), which resets it.
    version_ = version;
}

void PieceCache::clear() {
    windows_.clear();
    order_.clear();
    bytes_ = 0;
    version_.reset();
}

} // namespace tandle
