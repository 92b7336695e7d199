#include "core/store/HistoryStore.h"

#include "core/storage/StoredTextReader.h"
#include "core/support/Executor.h"

#include <system_error>
#include <unordered_map>

namespace tandle {

namespace {

bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

std::vector<SourceGroup> HistoryStore::groupedSearch(const std::string& query) {
    const auto& list = filtered(query, ItemCategory::all);
    std::vector<SourceGroup> groups;
    std::unordered_map<std::string, std::size_t> groupIndex;
    for (const auto& record : list) {
        std::string key =
            record.sourceBundleID ? *record.sourceBundleID : std::string(SourceGroup::unknownID);
        auto [found, isNew] = groupIndex.try_emplace(key, groups.size());
        if (isNew) {
            SourceGroup group;
            group.id = key;
            if (record.sourceBundleID)
                group.bundleID = key;
            group.name = record.sourceAppName ? *record.sourceAppName
                                              : std::string(SourceGroup::unknownName);
            groups.push_back(std::move(group));
        }
        groups[found->second].items.push_back(record);
    }
    return groups;
}

std::vector<SourceCount> HistoryStore::sourceCounts() {
    return database_.sourceCounts();
}

std::optional<ClipboardItem> HistoryStore::item(const Uuid& id) {
    if (auto index = windowIndex(id))
        return items.get()[*index];
    if (auto* held = pending_.record(id))
        return *held;
    // A large text comes as a page lists it, its beginning: the complete one is read apart,
    // and off the main thread (withFullText).
    if (database_.storedTextBytes(id).value_or(0) >= largeTextBytes)
        return database_.fetchListed(id);
    return database_.fetch(id);
}

std::int64_t HistoryStore::totalCount() {
    return database_.count(std::nullopt, std::nullopt, std::nullopt, ItemCategory::all);
}

std::int64_t HistoryStore::count(std::optional<ItemKind> kind, ItemCategory category,
                                 const std::optional<Uuid>& tagID,
                                 const std::optional<std::string>& appBundleID) {
    // Unlike a filter, an empty application identifier is a condition of its own here.
    return database_.count(kind, appBundleID, tagID, category);
}

std::int64_t HistoryStore::countUpTo(std::int64_t atMost, ItemCategory category,
                                     const std::optional<Uuid>& tagID) {
    return database_.countUpTo(atMost, std::nullopt, tagID, category);
}

std::int64_t HistoryStore::countSource(const std::optional<std::string>& bundleID) {
    return database_.countSource(bundleID) +
           countHeld([&bundleID](const ClipboardItem& i) { return i.sourceBundleID == bundleID; });
}

bool HistoryStore::canCopy(const ClipboardItem& item) const {
    switch (item.kind) {
    case ItemKind::text:
        return item.text.has_value();
    case ItemKind::image:
        return item.imageFilename && (pendingImages_.data(item.id) ||
                                      pathExists(imagesDirectory() / *item.imageFilename));
    case ItemKind::file:
        return item.filePath && pathExists(*item.filePath);
    }
    return false;
}

std::optional<std::string> HistoryStore::fullText(const ClipboardItem& item) {
    if (item.isTextTruncated) {
        if (auto* held = pending_.record(item.id))
            return held->text;
        if (auto text = database_.fetchFullText(item.id))
            return text;
    }
    return item.text;
}

void HistoryStore::loadFullText(const ClipboardItem& item,
                                std::function<void(std::optional<std::string>)> done) {
    std::weak_ptr<char> alive = lifetime_;
    if (!item.isTextTruncated || pending_.record(item.id)) {
        executor_.postMain([alive, text = fullText(item), done = std::move(done)]() mutable {
            if (!alive.expired())
                done(std::move(text));
        });
        return;
    }
    executor_.runInBackground(
        TaskPriority::userInitiated,
        [this, alive, executor = &executor_, pass = gate_.pass(), id = item.id,
         file = database_.fileURL(), listed = item.text, done = std::move(done)]() mutable {
            // On a connection of its own, so the store's stays free meanwhile.
            std::optional<std::string> text = readStoredTextApart(file, id);
            if (!text && !pass.enter([&] { text = database_.fetchFullText(id); }))
                return;
            // The database gives nothing for a row deleted meanwhile: the listed text stands.
            executor->postMain([alive, text = text ? std::move(text) : std::move(listed),
                                done = std::move(done)]() mutable {
                if (!alive.expired())
                    done(std::move(text));
            });
        });
}

} // namespace tandle
