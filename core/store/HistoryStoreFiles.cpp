#include "core/store/HistoryStore.h"

#include "core/support/Clock.h"
#include "core/text/PercentEncoding.h"

#include <sys/stat.h>

#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tandle {

namespace {

// The size the file's attributes give, for folders too; absent when they cannot be read.
std::optional<std::int64_t> attributeSize(const std::filesystem::path& path) {
    struct stat attributes {};
    if (::stat(path.c_str(), &attributes) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(attributes.st_size);
}

// The device the file is on, for telling later whether its file system is the one there.
std::optional<std::int64_t> deviceOf(const std::filesystem::path& path) {
    struct stat attributes {};
    if (::stat(path.c_str(), &attributes) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(attributes.st_dev);
}

// The last component of a path, as a URL names it: a trailing slash does not count.
std::string lastComponent(const std::filesystem::path& path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return std::filesystem::path(text).filename().string();
}

// The local path a "file://" URL (empty or "localhost" host) or an absolute path names.
std::optional<std::filesystem::path> filePathOf(std::string_view text) {
    constexpr std::string_view scheme = "file://";
    if (text.substr(0, scheme.size()) != scheme)
        return !text.empty() && text.front() == '/' ? std::optional(std::filesystem::path(text))
                                                    : std::nullopt;
    text.remove_prefix(scheme.size());
    if (text.substr(0, 9) == "localhost")
        text.remove_prefix(9);
    if (text.empty() || text.front() != '/')
        return std::nullopt;
    auto path = percentDecode(text);
    if (!path)
        return std::nullopt;
    return std::filesystem::path(*path);
}

} // namespace

void HistoryStore::addFile(const std::filesystem::path& fileURL,
                           std::optional<std::string> sourceBundleID,
                           std::optional<std::string> sourceAppName) {
    const std::string path = fileURL.string();
    auto existing = firstInWindow([&path](const ClipboardItem& record) {
        return record.kind == ItemKind::file && record.filePath == path;
    });
    if (!existing) {
        if (auto* held = pending_.findRecord([&path](const ClipboardItem& record) {
                return record.kind == ItemKind::file && record.filePath == path;
            }))
            existing = *held;
    }
    if (!existing)
        existing = database_.fetchFile(path);
    if (bumpFound(existing, sourceBundleID, sourceAppName))
        return;
    ClipboardItem item;
    item.id = Uuid::generate();
    item.kind = ItemKind::file;
    item.filePath = path;
    item.fileName = lastComponent(fileURL);
    item.fileSize = attributeSize(fileURL);
    item.createdAt = clock_.now();
    item.sourceBundleID = std::move(sourceBundleID);
    item.sourceAppName = std::move(sourceAppName);
    const Uuid id = item.id;
    insert(std::move(item));
    if (auto device = deviceOf(fileURL))
        database_.recordFileDevices({{id, *device}});
}

void HistoryStore::addFiles(const std::vector<std::filesystem::path>& fileURLs,
                            std::optional<std::string> sourceBundleID,
                            std::optional<std::string> sourceAppName) {
    if (fileURLs.size() < 2) {
        if (!fileURLs.empty())
            addFile(fileURLs.front(), std::move(sourceBundleID), std::move(sourceAppName));
        return;
    }
    // Stored files by path, read once instead of once per file.
    std::unordered_map<std::string, ClipboardItem> known;
    for (auto& row : database_.fetchFiles())
        if (row.filePath)
            known.insert_or_assign(*row.filePath, std::move(row));
    for (const auto& record : pending_.records())
        if (record.kind == ItemKind::file && record.filePath)
            known.insert_or_assign(*record.filePath, record);

    // A path named twice counts once, at its last place.
    std::unordered_map<std::string, std::size_t> lastPlace;
    for (std::size_t i = 0; i < fileURLs.size(); ++i)
        lastPlace[fileURLs[i].string()] = i;
    const Renewal renewal{std::move(sourceBundleID), std::move(sourceAppName), std::nullopt,
                          std::nullopt};
    const Date now = clock_.now();
    std::vector<ClipboardItem> records;
    std::vector<std::pair<Uuid, std::int64_t>> devices;
    for (std::size_t i = 0; i < fileURLs.size(); ++i) {
        const std::string path = fileURLs[i].string();
        if (lastPlace[path] != i)
            continue;
        ClipboardItem record;
        if (auto found = known.find(path); found != known.end()) {
            record = found->second;
        } else {
            record.id = Uuid::generate();
            record.kind = ItemKind::file;
            record.filePath = path;
            record.fileName = lastComponent(fileURLs[i]);
            record.fileSize = attributeSize(fileURLs[i]);
            if (auto device = deviceOf(fileURLs[i]))
                devices.emplace_back(record.id, *device);
        }
        renewal.applyTo(record);
        record.createdAt = now;
        records.push_back(std::move(record));
    }
    // A microsecond apart, so that the file's order stays the order they were copied in.
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].createdAt =
            now.addingSeconds(-1e-6 * static_cast<double>(records.size() - 1 - i));

    if (!pending_.empty() || !database_.insertBatch(records)) {
        for (const auto& record : records)
            pending_.putRecord(record);
        noteWriteFailure();
    } else {
        database_.recordFileDevices(devices);
    }
    std::unordered_set<Uuid> ids;
    for (const auto& record : records)
        ids.insert(record.id);
    items.mutate([&](auto& list) {
        std::erase_if(list, [&ids](const ClipboardItem& i) { return ids.contains(i.id); });
        list.insert(list.begin(), std::make_move_iterator(records.rbegin()),
                    std::make_move_iterator(records.rend()));
        // Cut back here, not by trimWindow, so that the views redraw once.
        if (isUnlimited() && list.size() > maxSessionItems) {
            list.resize(maxSessionItems);
            hasOlderItems_ = true;
        }
    });
    dropFilterCache();
    enforceCap();
    if (onInsert)
        onInsert();
}

void HistoryStore::record(const std::optional<std::string>& text, ItemKind kind,
                          const std::optional<ImageData>& data,
                          std::optional<std::string> sourceBundleID,
                          std::optional<std::string> sourceAppName) {
    switch (kind) {
    case ItemKind::text:
        if (text)
            addText(*text, std::move(sourceBundleID), std::move(sourceAppName));
        return;
    case ItemKind::image:
        if (data)
            addImage(*data, std::move(sourceBundleID), std::move(sourceAppName), std::nullopt,
                     std::nullopt);
        return;
    case ItemKind::file:
        if (text) {
            if (auto path = filePathOf(*text))
                addFile(*path, std::move(sourceBundleID), std::move(sourceAppName));
        }
        return;
    }
}

} // namespace tandle
