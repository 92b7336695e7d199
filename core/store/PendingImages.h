#pragma once

#include "core/model/ClipboardItem.h"
#include "core/store/ImageCandidate.h"
#include "core/support/Uuid.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tandle {

// Copied images whose file could not be written yet: each record with its bytes, oldest first.
// They are held up to a budget of bytes; beyond it the oldest make room.
class PendingImages {
public:
    static constexpr std::size_t defaultBudgetBytes = 64u * 1024u * 1024u;

    struct Entry {
        ClipboardItem record;
        std::shared_ptr<const ImageData> data;
    };

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    void setBudget(std::size_t bytes) { budget_ = bytes; }

    // Holds the image and returns the records let go to stay within the budget, oldest first;
    // an image larger than the whole budget is the one let go.
    std::vector<ClipboardItem> put(ClipboardItem record, std::shared_ptr<const ImageData> data);
    ClipboardItem* record(const Uuid& id);
    // The held bytes of the image with this id; null when none is held.
    std::shared_ptr<const ImageData> data(const Uuid& id) const;
    // The held image with these bytes, when one is held.
    const ClipboardItem* findData(const ImageData& data) const;
    // False when no image with that id is held.
    bool remove(const Uuid& id);
    // Lets go of every image whose record is selected; returns their ids.
    std::vector<Uuid> removeIf(const std::function<bool(const ClipboardItem&)>& selected);
    const std::vector<Entry>& entries() const { return entries_; }
    void clear() {
        entries_.clear();
        bytes_ = 0;
    }

private:
    std::vector<Entry> entries_;
    std::size_t bytes_ = 0;
    std::size_t budget_ = defaultBudgetBytes;
};

} // namespace tandle
