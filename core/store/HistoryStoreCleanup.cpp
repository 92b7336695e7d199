#include "core/store/HistoryStore.h"

#include "core/store/FileRows.h"
#include "core/support/Clock.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

namespace tandle {

// Only a file that vanished from a folder that is there goes: a folder that is away (an
// unmounted drive, a network share out of reach) says nothing of its files, nor does an empty
// mount point left where a drive was, nor a folder on another device than the file was. A path
// whose existence cannot be decided counts as there.
bool HistoryStore::isMissing(const ClipboardItem& item, const std::string& text) {
    const std::filesystem::path path(text);
    std::error_code error;
    if (std::filesystem::exists(path, error) || error)
        return false;
    const auto folder = path.parent_path();
    if (folder.empty() || !std::filesystem::is_directory(folder, error) || error)
        return false;
    if (item.kind == ItemKind::file) {
        const auto recorded = database_.fileDevice(item.id);
        if (recorded && recorded != fileRows::deviceOf(folder))
            return false;
    }
    for (auto at = folder;; at = at.parent_path()) {
        if (mounts_.isKnownMountPoint(at) && !isMountedNow(at))
            return false;
        if (at == at.parent_path())
            break;
    }
    return true;
}

std::vector<Uuid> HistoryStore::pruneOlderThan(double ageSeconds) {
    const NotifyWhenDone notify(*this);
    if (!(ageSeconds > 0))
        return {};
    const Date cutOff = clock_.now().addingSeconds(-ageSeconds);
    for (const auto& name : database_.imageFilenames(cutOff))
        removeImageFile(name);
    auto deleted = database_.pruneOlderThan(cutOff);
    if (deleted.empty())
        return {};
    std::unordered_set<Uuid> ids(deleted.begin(), deleted.end());
    removeFromWindow([&ids](const ClipboardItem& i) { return ids.count(i.id) > 0; });
    dropFilterCache();
    return deleted;
}

std::vector<ClipboardItem> HistoryStore::pruneMissingFiles() {
    const NotifyWhenDone notify(*this);
    std::vector<ClipboardItem> missing;
    bool mountsRead = false;
    for (const auto& item : items.get()) {
        const std::optional<std::string>* path = nullptr;
        if (item.kind == ItemKind::image)
            path = &item.originalPath;
        else if (item.kind == ItemKind::file)
            path = &item.filePath;
        if (!path || !*path)
            continue;
        std::error_code error;
        if (std::filesystem::exists(**path, error) || error)
            continue;
        if (!mountsRead) { // a drive mounted since the last look is known from now on
            mounts_.refresh();
            mountsRead = true;
        }
        if (isMissing(item, **path))
            missing.push_back(item);
    }
    if (missing.empty())
        return {};
    std::unordered_set<Uuid> ids;
    for (const auto& item : missing) {
        if (item.imageFilename)
            removeImageFile(*item.imageFilename);
        deleteRow(item.id);
        ids.insert(item.id);
    }
    removeFromWindow([&ids](const ClipboardItem& i) { return ids.count(i.id) > 0; });
    dropFilterCache();
    return missing;
}

} // namespace tandle
