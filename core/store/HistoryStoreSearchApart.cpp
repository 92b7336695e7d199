// Search pages the main thread could not read within its budget, read on another thread.
#include "core/store/HistoryStore.h"

#include "core/storage/SearchIndex.h"
#include "core/storage/StoredTextReader.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <utility>

namespace tandle {

void HistoryStore::readPageApart(const Filter& filter, const ClipboardItem* olderThan) {
    searchApart_ =
        SearchApart{0, filter, olderThan ? std::optional<ClipboardItem>(*olderThan) : std::nullopt};
    startReadingApart();
}

void HistoryStore::startReadingApart() {
    const auto generation = ++searchGeneration_;
    searchApart_->generation = generation;
    auto reader = database_.searchReader();
    if (!reader) {
        // Nothing open to read from apart: a reading that gives nothing.
        executor_.postMain([this, alive = std::weak_ptr<char>(lifetime_), generation] {
            if (!alive.expired())
                landPageApart(generation, std::nullopt);
        });
        return;
    }
    reader->supersede(generation);
    const ClipboardItem* after = searchApart_->after ? &*searchApart_->after : nullptr;
    auto request = pageRequest(searchApart_->filter, after, nullptr);
    // The rows on their way are decided there too: those whose match rests on a large text
    // read it there, from memory or from the file.
    std::vector<queuedPage::Candidate> undecided;
    auto kept = queuedCandidates(searchApart_->filter, after, nullptr, false, &undecided);
    // Only the running program wants the page: the end drops it unbegun (the history's close
    // interrupts one under way).
    executor_.runForAnswer(
        TaskPriority::userInitiated, "a search of the history",
        [this, &executor = executor_, alive = std::weak_ptr<char>(lifetime_), reader,
         pass = gate_.pass(), request = std::move(request), generation,
         indexReady = database_.hasSearchIndex(), everything = queued_.clearsEverything(),
         kept = std::move(kept), undecided = std::move(undecided),
         file = database_.openedFile()]() mutable {
            std::optional<std::vector<ClipboardItem>> page;
            if (everything)
                page.emplace();
            else
                page = reader->fetchPage(generation, request, indexReady);
            // Another file at the history's path (the history open waits to be kept): read by
            // the path, it would be that file through our log. Read on the store's connection,
            // which the main thread waits for meanwhile.
            if (!page && !file.atItsPath() && reader->isCurrent(generation) &&
                !pass.enter([&] { page = database_.fetchWholePage(request); }))
                return;
            if (page) {
                std::vector<ClipboardItem> queued;
                for (auto& candidate : kept)
                    queued.push_back(std::move(candidate.listed));
                for (auto& candidate : undecided) {
                    if (!candidate.text) {
                        auto text = readStoredTextApart(file, candidate.listed.id);
                        if (!text && !file.atItsPath())
                            pass.enter(
                                [&] { text = database_.fetchFullText(candidate.listed.id); });
                        if (text)
                            candidate.text = std::make_shared<const std::string>(std::move(*text));
                    }
                    if (queuedPage::holds(candidate, request.foldedQuery) == true)
                        queued.push_back(std::move(candidate.listed));
                }
                page = queuedPage::merge(std::move(*page), std::move(queued), pageSize, false);
            }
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
    if (!page) {
        // The reader failed (it starts afresh on its next search) or a reopening closed it (the
        // database has a new one): asked again apart, while the list keeps what it shows. The
        // main thread never compares the whole history for it.
        if (++searchApart_->attempts < maxAttemptsApart) {
            startReadingApart();
            return;
        }
        Log::error("Store",
                   "A search page could not be read; the list keeps the rows found so "
                   "far, and the search is read again once the filter or the history changes");
        const bool first = !searchApart_->after;
        searchApart_.reset();
        if (!first) {
            // Nothing is drawn of a later page on its way: scrolling on asks for it again.
            filteredHasOlderItems_ = true;
            return;
        }
        // A view waiting for the first page draws what was found, or that the search failed.
        searchFailed_ = true;
        changed.emit();
        return;
    }
    const SearchApart apart = std::move(*searchApart_);
    searchApart_.reset();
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

SearchProgress HistoryStore::searchProgress() const {
    if (searchApart_)
        return SearchProgress::reading;
    return activeFilter_ && searchFailed_ ? SearchProgress::failed : SearchProgress::complete;
}

void HistoryStore::stopReadingApart() {
    if (!searchApart_)
        return;
    searchApart_.reset();
    if (auto reader = database_.searchReader())
        reader->supersede(searchGeneration_ + 1);
}

} // namespace tandle
