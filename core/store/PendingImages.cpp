/*
 * Holds images in a vector in order of arrival, beside a running total of their bytes that each
 * addition and removal adjusts. Lookups scan from the oldest entry, and a record's pointer leads
 * into the vector, so it is good only until the next call that adds or removes entries. The budget
 * is enforced when an image is put, not when the budget is set.
 */
#include "core/store/PendingImages.h"

#include <algorithm>

namespace tandle {

std::vector<ClipboardItem> PendingImages::put(ClipboardItem record,
                                              std::shared_ptr<const ImageData> data) {
    std::vector<ClipboardItem> dropped;
    // Turned away before anything is held, or it would push out the older images and then itself.
    if (data->size() > budget_) {
        dropped.push_back(std::move(record));
        return dropped;
    }
    bytes_ += data->size();
    entries_.push_back({std::move(record), std::move(data)});
    // With a budget of 10 and images of 4 and 5 held, a new one of 3 makes 12; the 4 goes and 8
    // stays. The new image fits the budget by itself, so the loop never empties the vector.
    while (bytes_ > budget_) {
        bytes_ -= entries_.front().data->size();
        dropped.push_back(std::move(entries_.front().record));
        entries_.erase(entries_.begin());
    }
    return dropped;
}

ClipboardItem* PendingImages::record(const Uuid& id) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&id](const Entry& e) { return e.record.id == id; });
    return found == entries_.end() ? nullptr : &found->record;
}

std::shared_ptr<const ImageData> PendingImages::data(const Uuid& id) const {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&id](const Entry& e) { return e.record.id == id; });
    return found == entries_.end() ? nullptr : found->data;
}

const ClipboardItem* PendingImages::findData(const ImageData& data) const {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&data](const Entry& e) { return *e.data == data; });
    return found == entries_.end() ? nullptr : &found->record;
}

bool PendingImages::remove(const Uuid& id) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&id](const Entry& e) { return e.record.id == id; });
    if (found == entries_.end())
        return false;
    bytes_ -= found->data->size();
    entries_.erase(found);
    return true;
}

std::vector<Uuid>
PendingImages::removeIf(const std::function<bool(const ClipboardItem&)>& selected) {
    std::vector<Uuid> removed;
    std::erase_if(entries_, [&](const Entry& e) {
        if (!selected(e.record))
            return false;
        // The predicate runs exactly once for each entry, so its size comes off the total once.
        bytes_ -= e.data->size();
        removed.push_back(e.record.id);
        return true;
    });
    return removed;
}

} // namespace tandle
