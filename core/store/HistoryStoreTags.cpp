/*
 * Creates, renames and deletes tags, and puts them on or takes them off history rows. Each change
 * is made in memory first, in `folders` and the window's `items`, and then queued for the writer,
 * so reads show it before the file holds it. Rows outside the window are reached through the
 * queued rows and the database.
 */
#include "core/store/HistoryStore.h"

#include "core/support/Clock.h"
#include "core/support/Unicode.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace tandle {

CustomTag HistoryStore::createFolder(const std::string& name) {
    const NotifyWhenDone notify(*this);
    std::string trimmed = unicode::trimWhiteSpace(name);
    CustomTag tag{Uuid::generate(), trimmed.empty() ? "New Folder" : trimmed, clock_.now()};
    folders.mutate([&tag](auto& list) { list.push_back(tag); });
    queueTag(tag);
    return tag;
}

// Trims before choosing the default, so a name of only spaces becomes "New Tag" and the "New
// Folder" of createFolder is not reached from here.
CustomTag HistoryStore::createTag(const std::string& name) {
    std::string trimmed = unicode::trimWhiteSpace(name);
    return createFolder(trimmed.empty() ? "New Tag" : trimmed);
}

// An unknown id or a name that trims to nothing leaves the tag as it was, and nothing is queued.
void HistoryStore::renameFolder(const Uuid& tagID, const std::string& name) {
    const NotifyWhenDone notify(*this);
    const auto& tags = folders.get();
    auto found =
        std::find_if(tags.begin(), tags.end(), [&](const auto& t) { return t.id == tagID; });
    if (found == tags.end())
        return;
    std::string trimmed = unicode::trimWhiteSpace(name);
    if (trimmed.empty())
        return;
    auto index = static_cast<std::size_t>(found - tags.begin());
    folders.mutate([index, &trimmed](auto& list) { list[index].name = trimmed; });
    // Read again after the mutation, so that the queued tag carries the new name.
    queueTag(folders.get()[index]);
}

void HistoryStore::deleteFolder(const Uuid& tagID) {
    const NotifyWhenDone notify(*this);
    folders.mutate([&tagID](auto& list) {
        std::erase_if(list, [&tagID](const CustomTag& t) { return t.id == tagID; });
    });
    for (std::size_t i = 0; i < items.get().size(); ++i) {
        if (items.get()[i].folderID == tagID)
            items.mutate([i](auto& list) { list[i].folderID.reset(); });
    }
    // Its rows show untagged from now on, in every read, until the deletion lands: the file's,
    // and those on their way (written with the tag, then untagged with every other).
    std::vector<ClipboardItem> untagged;
    if (!queued_.clearsEverything())
        untagged = database_.fetchPage(std::numeric_limits<std::int64_t>::max(), std::nullopt,
                                       tagID, ItemCategory::all, "", std::nullopt, std::nullopt,
                                       queued_.mask().get());
    // Copies are collected before anything is queued: queueTagDeletion notes these rows in
    // `queued_` itself, which must not happen while its rows are being walked.
    for (const auto& [id, row] : queued_.rows())
        if (row.listed.folderID == tagID)
            untagged.push_back(row.listed);
    for (auto& row : untagged)
        row.folderID.reset();
    queueTagDeletion(tagID, std::move(untagged));
    dropFilterCache();
    enforceCap();
}

// An empty `tagID` takes the tag off.
void HistoryStore::setItemFolder(const ClipboardItem& item, const std::optional<Uuid>& tagID) {
    const NotifyWhenDone notify(*this);
    if (auto index = windowIndex(item.id))
        items.mutate([i = *index, &tagID](auto& list) { list[i].folderID = tagID; });
    // A row beyond the window and the queue is tagged as the file holds it; one nowhere is gone.
    if (auto state = shownState(item.id)) {
        state->folderID = tagID;
        queueFields(*state, itemField::folder);
        showQueuedRowInFilter(item.id);
    } else {
        dropFilterCache();
    }
    enforceCap();
}

// Tags many rows with a single queued change, where setItemFolder queues one for its row.
void HistoryStore::setItemsFolder(const std::vector<ClipboardItem>& list,
                                  const std::optional<Uuid>& tagID) {
    const NotifyWhenDone notify(*this);
    std::unordered_set<Uuid> ids;
    std::vector<ClipboardItem> states;
    for (const auto& item : list) {
        // A row listed twice counts once: A, B, A gives two states and a change naming two ids.
        if (!ids.insert(item.id).second)
            continue;
        // A row already deleted, or taken by a clear on its way, has no state and is left out of
        // the change.
        if (auto state = shownState(item.id)) {
            state->folderID = tagID;
            states.push_back(std::move(*state));
        }
    }
    for (std::size_t i = 0; i < items.get().size(); ++i) {
        if (ids.count(items.get()[i].id))
            items.mutate([i, &tagID](auto& window) { window[i].folderID = tagID; });
    }
    queueItemsFolder(states, tagID);
    dropFilterCache();
    enforceCap();
}

} // namespace tandle
