#include "core/store/HistoryStore.h"

#include <utility>

namespace tandle {

namespace {

// Clears a flag on every way out of a scope.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

} // namespace

const std::vector<ClipboardItem>&
HistoryStore::filtered(const std::string& query, ItemCategory category,
                       const std::optional<Uuid>& folderID, const std::optional<Uuid>& tagID,
                       const std::optional<std::string>& appBundleID) {
    auto filter = Filter::make(query, category, folderID, tagID, appBundleID);
    if (filter.isEmpty())
        return items.get();
    if (activeFilter_ == filter && !filteredIsStale())
        return filteredItems_;
    stopReadingApart();
    // Called while a view draws: fetch and cache, but announce nothing.
    filteredVersion_ = database_.outsideVersion();
    filteredFailed_ = false;
    auto attempt = fetchPageWithinBudget(filter, nullptr);
    filteredItems_ = std::move(attempt.items);
    activeFilter_ = std::move(filter);
    filteredHasOlderItems_ = attempt.complete && filteredItems_.size() == pageSize;
    filteredHasNewerItems_ = false;
    if (!attempt.complete)
        readPageApart(*activeFilter_, nullptr);
    return filteredItems_;
}

const std::vector<ClipboardItem>& HistoryStore::search(const std::string& query) {
    return filtered(query, ItemCategory::all);
}

const std::vector<ClipboardItem>&
HistoryStore::loadMore(const std::string& query, ItemCategory category,
                       const std::optional<Uuid>& folderID, const std::optional<Uuid>& tagID,
                       const std::optional<std::string>& appBundleID) {
    auto filter = Filter::make(query, category, folderID, tagID, appBundleID);
    if (isLoadingMore_)
        return filter.isEmpty() ? items.get() : filteredItems_;
    FlagGuard loading(isLoadingMore_);

    if (!filter.isEmpty()) {
        filtered(query, category, folderID, tagID, appBundleID);
        // A page read apart extends the list once it is in.
        if (searchApart_ || !filteredHasOlderItems_ || filteredItems_.empty() ||
            filteredItems_.size() >= maxSessionItems)
            return filteredItems_;
        auto attempt = fetchPageWithinBudget(filter, &filteredItems_.back());
        if (!attempt.complete) {
            readPageApart(filter, &filteredItems_.back());
            return filteredItems_;
        }
        auto& page = attempt.items;
        filteredHasOlderItems_ = page.size() == pageSize;
        filteredItems_.insert(filteredItems_.end(), std::make_move_iterator(page.begin()),
                              std::make_move_iterator(page.end()));
        changed.emit();
        return filteredItems_;
    }

    if (!hasOlderItems_ || items.get().empty() || items.get().size() >= maxSessionItems)
        return items.get();
    auto page = fetchPage(filter, &items.get().back(), nullptr);
    hasOlderItems_ = page.size() == pageSize;
    items.mutate([&page](auto& list) {
        list.insert(list.end(), std::make_move_iterator(page.begin()),
                    std::make_move_iterator(page.end()));
    });
    return items.get();
}

const std::vector<ClipboardItem>&
HistoryStore::loadPrevious(const std::string& query, ItemCategory category,
                           const std::optional<Uuid>& folderID, const std::optional<Uuid>& tagID,
                           const std::optional<std::string>& appBundleID) {
    auto filter = Filter::make(query, category, folderID, tagID, appBundleID);

    if (!filter.isEmpty()) {
        filtered(query, category, folderID, tagID, appBundleID);
        if (!filteredHasNewerItems_ || filteredItems_.empty())
            return filteredItems_;
        auto page = fetchPage(filter, nullptr, &filteredItems_.front());
        filteredHasNewerItems_ = page.size() == pageSize;
        filteredItems_.insert(filteredItems_.begin(), std::make_move_iterator(page.begin()),
                              std::make_move_iterator(page.end()));
        if (filteredItems_.size() > maxSessionItems) {
            filteredItems_.resize(maxSessionItems);
            filteredHasOlderItems_ = true;
        }
        changed.emit();
        return filteredItems_;
    }

    if (!hasNewerItems_ || items.get().empty())
        return items.get();
    auto page = fetchPage(filter, nullptr, &items.get().front());
    hasNewerItems_ = page.size() == pageSize;
    if (items.get().size() + page.size() > maxSessionItems)
        hasOlderItems_ = true;
    items.mutate([&page](auto& list) {
        list.insert(list.begin(), std::make_move_iterator(page.begin()),
                    std::make_move_iterator(page.end()));
        if (list.size() > maxSessionItems)
            list.resize(maxSessionItems);
    });
    return items.get();
}

bool HistoryStore::filteredIsStale() {
    if (filteredFailed_)
        return true;
    // Asked on every redraw: one pragma. An index build of ours commits while it runs; a change
    // made meanwhile is followed once it is done.
    return database_.outsideVersion() != filteredVersion_ && !database_.isBuildingSearchIndex();
}

void HistoryStore::followOutsideChanges() {
    if (database_.outsideVersion() == windowVersion_ && !(activeFilter_ && filteredIsStale()))
        return;
    const NotifyWhenDone notify(*this);
    dropFilterCache();
    loadNewestPage();
}

void HistoryStore::resetToInitialPage() {
    const NotifyWhenDone notify(*this);
    if (items.get().size() <= pageSize && !activeFilter_ &&
        database_.outsideVersion() == windowVersion_)
        return;
    dropFilterCache();
    loadNewestPage();
}

} // namespace tandle
