#include "core/store/HistoryStore.h"

#include "core/support/Clock.h"
#include "core/support/Unicode.h"

#include <algorithm>
#include <unordered_set>

namespace tandle {

CustomTag HistoryStore::createFolder(const std::string& name) {
    const NotifyWhenDone notify(*this);
    std::string trimmed = unicode::trimWhiteSpace(name);
    CustomTag tag{Uuid::generate(), trimmed.empty() ? "New Folder" : trimmed, clock_.now()};
    folders.mutate([&tag](auto& list) { list.push_back(tag); });
    storeTag(tag, [&] { return database_.insertFolder(tag); });
    return tag;
}

CustomTag HistoryStore::createTag(const std::string& name) {
    std::string trimmed = unicode::trimWhiteSpace(name);
    return createFolder(trimmed.empty() ? "New Tag" : trimmed);
}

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
    auto index = found - tags.begin();
    folders.mutate(
        [index, &trimmed](auto& list) { list[static_cast<std::size_t>(index)].name = trimmed; });
    storeTag(folders.get()[static_cast<std::size_t>(index)],
             [&] { return database_.updateFolder(tagID, trimmed); });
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
    pending_.untag(tagID);
    if (writesWait() || !database_.deleteFolder(tagID)) {
        pending_.removeTag(tagID);
        noteWriteFailure();
    }
    dropFilterCache();
    enforceCap();
}

void HistoryStore::setItemFolder(const ClipboardItem& item, const std::optional<Uuid>& tagID) {
    const NotifyWhenDone notify(*this);
    if (auto index = windowIndex(item.id))
        items.mutate([i = *index, &tagID](auto& list) { list[i].folderID = tagID; });
    writeItem(
        item.id, [&] { return database_.setItemFolder(item.id, tagID); },
        [&tagID](ClipboardItem& row) { row.folderID = tagID; }, itemField::folder);
    dropFilterCache();
    enforceCap();
}

void HistoryStore::setItemsFolder(const std::vector<ClipboardItem>& list,
                                  const std::optional<Uuid>& tagID) {
    const NotifyWhenDone notify(*this);
    std::unordered_set<Uuid> ids;
    for (const auto& item : list)
        ids.insert(item.id);
    for (std::size_t i = 0; i < items.get().size(); ++i) {
        if (ids.count(items.get()[i].id))
            items.mutate([i, &tagID](auto& window) { window[i].folderID = tagID; });
    }
    if (writesWait() ||
        !database_.setItemsFolder(std::vector<Uuid>(ids.begin(), ids.end()), tagID)) {
        for (const auto& id : ids)
            writeItem(
                id, [] { return false; }, [&tagID](ClipboardItem& row) { row.folderID = tagID; },
                itemField::folder);
    }
    dropFilterCache();
    enforceCap();
}

} // namespace tandle
