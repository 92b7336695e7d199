// Search pages the main thread could not read within its budget, read on another thread.
#include "core/store/HistoryStore.h"

#include "core/support/Executor.h"

#include <utility>

namespace tandle {

void HistoryStore::readPageApart(const Filter& filter, const ClipboardItem* olderThan) {
    const auto generation = ++searchGeneration_;
    searchApart_ = SearchApart{generation, filter,
                               olderThan ? std::optional<ClipboardItem>(*olderThan) : std::nullopt};
    auto reader = database_.searchReader();
    if (!reader) {
        // Nothing open to read from apart: the page as the file gives it here.
        executor_.postMain([this, alive = std::weak_ptr<char>(lifetime_), generation] {
            if (!alive.expired())
                landPageApart(generation, std::nullopt);
        });
        return;
    }
    reader->supersede(generation);
    auto request =
        PageRequest::make(static_cast<std::int64_t>(pageSize), filter.appBundleID, filter.folderID,
                          filter.category, filter.query, searchApart_->after, std::nullopt);
    executor_.runInBackground(
        TaskPriority::userInitiated,
        [this, &executor = executor_, alive = std::weak_ptr<char>(lifetime_), reader,
         request = std::move(request), generation, indexReady = database_.hasSearchIndex()] {
            auto page = reader->fetchPage(generation, request, indexReady);
            executor.postMain([this, alive, generation, page = std::move(page)]() mutable {
                if (!alive.expired())
                    landPageApart(generation, std::move(page));
            });
        });
}

void HistoryStore::landPageApart(std::uint64_t generation,
                                 std::optional<std::vector<ClipboardItem>> page) {
    // A later search, a change of the filter or of the history made this page stale.
    if (!searchApart_ || searchApart_->generation != generation ||
        activeFilter_ != searchApart_->filter)
        return;
    const SearchApart apart = std::move(*searchApart_);
    searchApart_.reset();
    // The reader could not read it (a stale page gives nothing too, but never lands here).
    if (!page)
        page = fetchPage(apart.filter, apart.after ? &*apart.after : nullptr, nullptr);
    const bool full = page->size() == pageSize;
    if (!apart.after) {
        filteredItems_ = std::move(*page);
    } else {
        if (filteredItems_.empty() || filteredItems_.back().id != apart.after->id)
            return;
        filteredItems_.insert(filteredItems_.end(), std::make_move_iterator(page->begin()),
                              std::make_move_iterator(page->end()));
    }
    filteredHasOlderItems_ = full;
    ++landedPages_;
    changed.emit();
}

void HistoryStore::stopReadingApart() {
    if (!searchApart_)
        return;
    searchApart_.reset();
    if (auto reader = database_.searchReader())
        reader->supersede(searchGeneration_ + 1);
}

} // namespace tandle
