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
    const auto clear = ClearSelection::unprotectedBefore(cutOff.secondsSince1970);
    // What it deletes, as the store shows the history now: the file's rows the queue does not
    // answer for, and the queued rows the clear takes.
    std::vector<Uuid> deleted;
    if (!queued_.clearsEverything())
        deleted = database_.selectedIds(clear, queued_.mask().get());
    for (const auto& [id, row] : queued_.rows())
        if (!row.removed && clear.takes(row.listed))
            deleted.push_back(id);
    if (deleted.empty())
        return {};
    // Their image files go once their rows are gone.
    queueClear(clear);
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
        queueDelete(item);
        ids.insert(item.id);
    }
    removeFromWindow([&ids](const ClipboardItem& i) { return ids.count(i.id) > 0; });
    dropFilterCache();
    return missing;
}

} // namespace tandle
