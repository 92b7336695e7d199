// Search pages the main thread could not read within its budget, read on another thread.
#include "core/store/HistoryStore.h"

#include "core/storage/SearchIndex.h"
#include "core/storage/StoredTextReader.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <algorithm>
#include <utility>

namespace tandle {

void HistoryStore::readPageApart(const Filter& filter, const ClipboardItem* olderThan) {
    searchApart_ =
        SearchApart{0, filter, olderThan ? std::optional<ClipboardItem>(*olderThan) : std::nullopt};
    startReadingApart();
}

void HistoryStore::readSpareApart() {
    const auto& rows = filteredSpare_.empty() ? filteredItems_ : filteredSpare_;
    if (rows.empty())
        return;
    searchApart_ = SearchApart{0, *activeFilter_, rows.back(), 0, true};
    changedWhileReadingSpare_.clear();
    startReadingApart();
}

void HistoryStore::landSpareRows(std::vector<ClipboardItem> page, const ClipboardItem& after) {
    const bool ends = page.size() < readLimit(*activeFilter_);
    // The rows the page reaches: past `after`, down to its last row unless it ends.
    const std::optional<ClipboardItem> last =
        ends || page.empty() ? std::nullopt : std::optional(page.back());
    for (const auto& change : changedWhileReadingSpare_) {
        const Uuid& id = change.first;
        const std::optional<ClipboardItem>& now = change.second;
        std::erase_if(page, [&](const ClipboardItem& row) { return row.id == id; });
        if (now && queuedPage::keptByFilters(*now, *activeFilter_) &&
            queuedPage::pastCursor(*now, &after, nullptr) &&
            (!last || !queuedPage::pastCursor(*now, &*last, nullptr)))
            page.insert(std::find_if(page.begin(), page.end(),
                                     [&](const ClipboardItem& row) {
                                         return queuedPage::pastCursor(row, &*now, nullptr);
                                     }),
                        *now);
    }
    changedWhileReadingSpare_.clear();
    // Where the rows known now end: those the list lost past `after` meanwhile are not read again.
    const auto& known = filteredSpare_.empty() ? filteredItems_ : filteredSpare_;
    if (!known.empty())
        std::erase_if(page, [&](const ClipboardItem& row) {
            return !queuedPage::pastCursor(row, &known.back(), nullptr);
        });
    filteredSpareEnds_ = ends;
    filteredSpare_.insert(filteredSpare_.end(), std::make_move_iterator(page.begin()),
                          std::make_move_iterator(page.end()));
    const auto moved = static_cast<std::ptrdiff_t>(std::min(
        filteredSpare_.size(), filteredLength_ - std::min(filteredLength_, filteredItems_.size())));
    filteredItems_.insert(filteredItems_.end(), std::make_move_iterator(filteredSpare_.begin()),
                          std::make_move_iterator(filteredSpare_.begin() + moved));
    filteredSpare_.erase(filteredSpare_.begin(), filteredSpare_.begin() + moved);
    if (!filteredSpare_.empty())
        filteredHasOlderItems_ = true;
    if (!filteredSpareEnds_ && filteredSpare_.size() < spareRows / 2)
        readSpareApart();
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
    auto request =
        pageRequest(searchApart_->filter, after, nullptr, readLimit(searchApart_->filter));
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
                page = queuedPage::merge(std::move(*page), std::move(queued),
                                         static_cast<std::size_t>(request.limit), false);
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
    const auto limit = readLimit(apart.filter);
    if (apart.spare) {
        const auto shownBefore = filteredItems_.size();
        landSpareRows(std::move(*page), *apart.after);
        // Told only when the list itself took rows from them.
        if (filteredItems_.size() != shownBefore) {
            ++landedPages_;
            changed.emit();
        }
        return;
    }
    const auto before = apart.after ? filteredItems_.size() : 0;
    if (apart.after && (filteredItems_.empty() || filteredItems_.back().id != apart.after->id))
        return;
    if (apart.filter.query.empty()) {
        takeIntoFilter(std::move(*page), limit, apart.after.has_value());
    } else if (!apart.after) {
        filteredItems_ = std::move(*page);
    } else {
        filteredItems_.insert(filteredItems_.end(), std::make_move_iterator(page->begin()),
                              std::make_move_iterator(page->end()));
    }
    const bool full = filteredItems_.size() - before == pageSize;
    filteredHasOlderItems_ = full;
    ++landedPages_;
    changed.emit();
}

SearchProgress HistoryStore::searchProgress() const {
    if (isSearchingApart())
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
