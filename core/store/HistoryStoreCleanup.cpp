#include "core/store/HistoryStore.h"

#include "core/support/Clock.h"

#include <system_error>
#include <unordered_set>

namespace tandle {

namespace {

// Only a file that vanished from a folder that is there goes: a folder that is away (an
// unmounted drive, a network share out of reach) says nothing of its files. A path whose
// existence cannot be decided counts as there.
bool isMissing(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::exists(path, error) || error)
        return false;
    const auto folder = path.parent_path();
    return !folder.empty() && std::filesystem::is_directory(folder, error) && !error;
}

} // namespace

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
    for (const auto& item : items.get()) {
        const std::optional<std::string>* path = nullptr;
        if (item.kind == ItemKind::image)
            path = &item.originalPath;
        else if (item.kind == ItemKind::file)
            path = &item.filePath;
        if (!path || !*path)
            continue;
        if (isMissing(**path))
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
