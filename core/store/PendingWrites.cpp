/*
 * Folds successive edits into one pending state for each record and tag, so that a write-back sees
 * the outcome and not the steps. A record's id is held either in records_ or in removals_, not
 * both: putting takes it out of the removals, removing takes it out of the records. An entry in
 * changed_ marks a held record as a stored row; a record without one is new.
 */
#include "core/store/PendingWrites.h"

#include <algorithm>

namespace tandle {

ClipboardItem* PendingWrites::record(const Uuid& id) {
    auto found = std::find_if(records_.begin(), records_.end(),
                              [&id](const ClipboardItem& r) { return r.id == id; });
    return found == records_.end() ? nullptr : &*found;
}

void PendingWrites::putRecord(ClipboardItem record) {
    std::erase(removals_, record.id);
    // Without its entry the record counts as new and is written whole.
    changed_.erase(record.id);
    if (auto* held = this->record(record.id))
        *held = std::move(record);
    else
        records_.push_back(std::move(record));
}

void PendingWrites::putChange(ClipboardItem record, ItemFields fields) {
    std::erase(removals_, record.id);
    if (auto* held = this->record(record.id)) {
        // Adds only where an entry exists, so a held new record does not turn into a change.
        markChanged(record.id, fields);
        *held = std::move(record);
        return;
    }
    changed_[record.id] = fields;
    records_.push_back(std::move(record));
}

void PendingWrites::markChanged(const Uuid& id, ItemFields fields) {
    if (auto found = changed_.find(id); found != changed_.end())
        found->second |= fields;
}

std::optional<ItemFields> PendingWrites::changedFields(const Uuid& id) const {
    if (auto found = changed_.find(id); found != changed_.end())
        return found->second;
    return std::nullopt;
}

void PendingWrites::removeRecord(const Uuid& id, bool stored) {
    std::erase_if(records_, [&id](const ClipboardItem& r) { return r.id == id; });
    changed_.erase(id);
    // A record the file never held needs no deletion, and the check keeps an id from being listed
    // twice.
    if (stored && !isRemoved(id))
        removals_.push_back(id);
}

bool PendingWrites::isRemoved(const Uuid& id) const {
    return std::find(removals_.begin(), removals_.end(), id) != removals_.end();
}

void PendingWrites::putTag(CustomTag tag) {
    std::erase(tagRemovals_, tag.id);
    auto found = std::find_if(tags_.begin(), tags_.end(),
                              [&tag](const CustomTag& t) { return t.id == tag.id; });
    if (found != tags_.end())
        *found = std::move(tag);
    else
        tags_.push_back(std::move(tag));
}

void PendingWrites::untag(const Uuid& tagID) {
    for (auto& record : records_)
        if (record.folderID == tagID)
            record.folderID.reset();
}

void PendingWrites::removeTag(const Uuid& id) {
    std::erase_if(tags_, [&id](const CustomTag& t) { return t.id == id; });
    // No flag tells whether the tag was stored, so its deletion is kept in either case.
    if (std::find(tagRemovals_.begin(), tagRemovals_.end(), id) == tagRemovals_.end())
        tagRemovals_.push_back(id);
}

} // namespace tandle
