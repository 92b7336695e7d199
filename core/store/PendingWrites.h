#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "core/storage/ItemFields.h"
#include "core/support/Uuid.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace tandle {

// What the history file did not take yet: records and tags in their newest state, and the ids
// of rows and tags still to delete. Written back, in that order, once writing works. A record is
// either new (written whole) or a row the file holds already, of which only the fields its
// changes set are written: the file may hold changes of its own to the rest (a log a killed run
// left, which a read-only opening could not show).
class PendingWrites {
public:
    bool empty() const {
        return records_.empty() && removals_.empty() && tags_.empty() && tagRemovals_.empty();
    }
    std::size_t size() const {
        return records_.size() + removals_.size() + tags_.size() + tagRemovals_.size();
    }

    ClipboardItem* record(const Uuid& id);
    // The newest pending record that satisfies `matches`.
    template <typename Predicate> const ClipboardItem* findRecord(Predicate matches) const {
        for (auto it = records_.rbegin(); it != records_.rend(); ++it)
            if (matches(*it))
                return &*it;
        return nullptr;
    }
    // A new record, written whole; replaces a held record with the same id.
    void putRecord(ClipboardItem record);
    // The state of a stored row whose `fields` changed; a record held already keeps what it was
    // (new, or the fields changed before, to which these are added).
    void putChange(ClipboardItem record, ItemFields fields);
    // Adds to the fields a held record changed (a new record stays new).
    void markChanged(const Uuid& id, ItemFields fields);
    // The fields a held change sets; nothing for a new record or one not held.
    std::optional<ItemFields> changedFields(const Uuid& id) const;
    // The row goes: its pending state is dropped and, when `stored`, its deletion is kept.
    void removeRecord(const Uuid& id, bool stored);
    bool isRemoved(const Uuid& id) const;

    void putTag(CustomTag tag);
    // Held records lose a tag that goes.
    void untag(const Uuid& tagID);
    void removeTag(const Uuid& id);

    const std::vector<ClipboardItem>& records() const { return records_; }
    const std::vector<Uuid>& removals() const { return removals_; }
    const std::vector<CustomTag>& tags() const { return tags_; }
    const std::vector<Uuid>& tagRemovals() const { return tagRemovals_; }
    void clear() { *this = PendingWrites{}; }

private:
    std::vector<ClipboardItem> records_;
    // The held records that stand for stored rows, with the fields their changes set.
    std::unordered_map<Uuid, ItemFields> changed_;
    std::vector<Uuid> removals_;
    std::vector<CustomTag> tags_;
    std::vector<Uuid> tagRemovals_;
};

} // namespace tandle
