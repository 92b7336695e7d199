#include "core/storage/WriteOrder.h"

namespace tandle::writeOrder {

namespace {

bool shares(const std::unordered_set<Uuid>* keys, const std::unordered_set<Uuid>& earlier) {
    if (!keys)
        return false;
    for (const auto& key : *keys)
        if (earlier.contains(key))
            return true;
    return false;
}

} // namespace

std::optional<std::size_t> next(std::span<const Entry> queue) {
    std::unordered_set<Uuid> earlier; // the rows and tags of the changes passed over
    std::optional<std::size_t> heavy; // the first heavy change that may be written
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const Entry& entry = queue[i];
        if (entry.barrier) {
            if (heavy)
                return heavy; // a heavy change goes before a barrier behind it
            if (!entry.waiting)
                return i;
            // Nothing passes a barrier but a reopening, which may mend what refused it.
            for (std::size_t j = i + 1; j < queue.size(); ++j)
                if (queue[j].reopening && !queue[j].waiting)
                    return j;
            return std::nullopt;
        }
        if (!entry.waiting && !shares(entry.keys, earlier)) {
            if (!entry.heavy)
                return i;
            if (!heavy)
                heavy = i;
        }
        if (entry.keys)
            earlier.insert(entry.keys->begin(), entry.keys->end());
    }
    return heavy;
}

} // namespace tandle::writeOrder
