#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace tandle {

// Windows of long values a search connection has read, kept for the searches after it: reaching
// a window deep in a value walks through every page of the value before it (40 MB in, some ten
// thousand reads), and the next key of a query is offered the same pieces. Holds at most
// `capacityBytes`, the least recently used window going first; emptied when the file has changed.
class PieceCache {
public:
    explicit PieceCache(std::size_t capacityBytes = defaultCapacity) : capacity_(capacityBytes) {}

    static constexpr std::size_t defaultCapacity = 2 * 1024 * 1024;

    // The window of value `column` of row `rowid` from byte `from` when one was kept that
    // reaches at least to `to` (or to the value's end), as readCut gave it.
    const std::string* find(std::int64_t rowid, int column, std::int64_t from, std::int64_t to);
    // Keeps a window read from `from` up to `to` (already no further than the value's end).
    void keep(std::int64_t rowid, int column, std::int64_t from, std::int64_t to,
              std::string window);
    // Empties the cache unless `version` (the connection's PRAGMA data_version, which moves with
    // every change another connection commits) is the one it was filled at.
    void checkVersion(std::int64_t version);
    void clear();
    std::size_t bytes() const { return bytes_; }

private:
    using Key = std::tuple<std::int64_t, int, std::int64_t>;
    struct Window {
        std::int64_t to = 0;
        std::string bytes;
        std::list<Key>::iterator used;
    };

    const std::size_t capacity_;
    std::map<Key, Window> windows_;
    std::list<Key> order_; // most recently used first
    std::size_t bytes_ = 0;
    std::optional<std::int64_t> version_;
};

} // namespace tandle
