/*
 * Tracks which rows, tags and clears have writes queued, by the ids of their changes. An entry
 * appears with its first change (note, noteTag, noteClear) and goes when its last one lands or is
 * given up, after which the file answers again. When the set of rows or clears changes, the cached
 * mask is dropped, and mask() builds it anew when next asked. Tags are kept apart from it:
 * tagsOver lays them over the stored list.
 */
#include "core/store/QueuedRows.h"

#include <algorithm>
#include <iterator>

namespace tandle {

QueuedRows::Row* QueuedRows::find(const Uuid& id) {
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : &found->second;
}

const QueuedRows::Row* QueuedRows::find(const Uuid& id) const {
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : &found->second;
}

QueuedRows::Row& QueuedRows::note(const Uuid& id, ChangeId change, const ClipboardItem& listed) {
    auto [found, added] = rows_.try_emplace(id);
    Row& row = found->second;
    row.listed = listed;
    row.changes.push_back(change);
    // The mask holds only the ids of rows, so a new state of a known row leaves it valid.
    if (added)
        changed();
    return row;
}

void QueuedRows::landed(const Uuid& id, ChangeId change) {
    auto found = rows_.find(id);
    if (found == rows_.end())
        return;
    auto& changes = found->second.changes;
    std::erase(changes, change);
    if (changes.empty()) {
        rows_.erase(found);
        changed();
    } else {
        // One change has landed while others wait, so the file holds the row from now on.
        found->second.fresh = false;
    }
}

void QueuedRows::erase(const Uuid& id) {
    if (rows_.erase(id) > 0)
        changed();
}

void QueuedRows::noteClear(ChangeId change, ClearSelection selection) {
    clears_.push_back({change, std::move(selection)});
    changed();
}

QueuedRows::GivenUp QueuedRows::givenUp(const Uuid& id, ChangeId change) {
    auto found = rows_.find(id);
    if (found == rows_.end())
        return GivenUp::waits;
    Row& row = found->second;
    auto& changes = row.changes;
    // Nothing is queued for a row after its deletion: the last change of a removed row is it.
    const bool deletion = row.removed && !changes.empty() && changes.back() == change;
    // A change the row does not wait for leaves it alone. `deletion` is worked out before this, as
    // it reads the last change.
    if (std::erase(changes, change) == 0)
        return GivenUp::waits;
    // Its other changes still stand (a star, a new time): the row waits for them as it was.
    if (!changes.empty()) {
        // With changes 4 and 7, 7 being the deletion, giving up 7 shows the row again, still
        // waiting for 4; giving up 4 leaves it removed.
        if (!deletion)
            return GivenUp::waits;
        row.removed = false;
        changed();
        return GivenUp::restored;
    }
    // Read before the erase below, which destroys the row.
    const bool neverWritten = row.fresh && !row.removed;
    rows_.erase(found);
    changed();
    if (neverWritten)
        return GivenUp::gone;
    return deletion ? GivenUp::restored : GivenUp::waits;
}

void QueuedRows::tagsGivenUp(ChangeId change) {
    // Erasing returns the next entry, so the iterator is not advanced a second time.
    for (auto it = tags_.begin(); it != tags_.end();) {
        std::erase(it->second.changes, change);
        it = it->second.changes.empty() ? tags_.erase(it) : std::next(it);
    }
}

bool QueuedRows::clearLanded(ChangeId change) {
    if (std::erase_if(clears_, [change](const Clear& c) { return c.change == change; }) == 0)
        return false;
    changed();
    return true;
}

bool QueuedRows::clearsEverything() const {
    return std::any_of(clears_.begin(), clears_.end(), [](const Clear& c) {
        return c.selection.kind == ClearSelection::Kind::everything;
    });
}

void QueuedRows::noteTag(const Uuid& id, ChangeId change, std::optional<CustomTag> tag) {
    auto& entry = tags_[id];
    entry.tag = std::move(tag);
    entry.changes.push_back(change);
}

void QueuedRows::tagLanded(const Uuid& id, ChangeId change) {
    auto found = tags_.find(id);
    if (found == tags_.end())
        return;
    std::erase(found->second.changes, change);
    if (found->second.changes.empty())
        tags_.erase(found);
}

std::vector<CustomTag> QueuedRows::tagsOver(std::vector<CustomTag> stored) const {
    // The stored copy goes first, so an edited tag is not listed twice; a deleted one has no value
    // to put back.
    for (const auto& queued : tags_) {
        const auto& id = queued.first;
        std::erase_if(stored, [&id](const CustomTag& t) { return t.id == id; });
        if (queued.second.tag)
            stored.push_back(*queued.second.tag);
    }
    std::stable_sort(stored.begin(), stored.end(), [](const CustomTag& a, const CustomTag& b) {
        return a.createdAt.secondsSince1970 < b.createdAt.secondsSince1970;
    });
    return stored;
}

bool QueuedRows::clearTakes(const ClipboardItem& stored) const {
    return std::any_of(clears_.begin(), clears_.end(),
                       [&stored](const Clear& clear) { return clear.selection.takes(stored); });
}

std::shared_ptr<const QueueMask> QueuedRows::mask() const {
    if (rows_.empty() && clears_.empty())
        return nullptr;
    // Built once and shared until changed() drops it. A reader that still holds an older mask
    // keeps it unchanged, since a new object is built each time.
    if (!mask_) {
        auto mask = std::make_shared<QueueMask>();
        for (const auto& [id, row] : rows_)
            mask->rows.insert(id.toString());
        for (const auto& clear : clears_)
            mask->clears.push_back(clear.selection);
        mask_ = std::move(mask);
    }
    return mask_;
}

} // namespace tandle
