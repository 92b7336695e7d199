#include "core/store/HistoryStore.h"

#include "core/storage/SearchIndex.h"

#include <algorithm>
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

PageRequest HistoryStore::pageRequest(const Filter& filter, const ClipboardItem* olderThan,
                                      const ClipboardItem* newerThan, std::size_t limit) const {
    const auto cursor = [](const ClipboardItem* item) {
        return item ? std::optional<ClipboardItem>(*item) : std::nullopt;
    };
    return PageRequest::make(static_cast<std::int64_t>(limit), filter.appBundleID, filter.folderID,
                             filter.category, filter.query, cursor(olderThan), cursor(newerThan),
                             queued_.mask());
}

std::vector<queuedPage::Candidate>
HistoryStore::queuedCandidates(const Filter& filter, const ClipboardItem* olderThan,
                               const ClipboardItem* newerThan, bool readLarge,
                               std::vector<queuedPage::Candidate>* undecided) {
    std::vector<queuedPage::Candidate> kept;
    if (queued_.rows().empty())
        return kept;
    const std::string folded = searchIndex::foldedQuery(filter.query);
    for (const auto& [id, row] : queued_.rows()) {
        if (row.removed || !queuedPage::keptByFilters(row.listed, filter) ||
            !queuedPage::pastCursor(row.listed, olderThan, newerThan))
            continue;
        queuedPage::Candidate candidate{row.listed, row.text, std::nullopt, std::nullopt};
        if (!folded.empty()) {
            if (row.listed.folderID)
                for (const auto& tag : folders.get())
                    if (tag.id == *row.listed.folderID)
                        candidate.tagName = tag.name;
            // What the state lacks is the file's: a stored image's recognised text, a stored
            // text beyond the page's beginning.
            if (!row.fresh && row.listed.kind == ItemKind::image && !row.listed.ocrText)
                if (auto stored = database_.fetch(id))
                    candidate.ocrText = stored->ocrText;
            if (row.listed.isTextTruncated && !candidate.text && !row.fresh) {
                const auto bytes = database_.storedTextBytes(id).value_or(0);
                if (readLarge || bytes < largeTextBytes)
                    if (auto text = database_.fetchFullText(id))
                        candidate.text = std::make_shared<const std::string>(std::move(*text));
            }
            const bool large = candidate.text &&
                               candidate.text->size() >= static_cast<std::size_t>(largeTextBytes);
            if ((large && !readLarge) || !candidate.text) {
                // Decided where the text may be read whole, unless another value holds it.
                auto probe = candidate;
                if (row.listed.isTextTruncated)
                    probe.listed.text.reset();
                if (queuedPage::holds(probe, folded) == true) {
                    kept.push_back(std::move(candidate));
                    continue;
                }
                if (row.listed.isTextTruncated) {
                    if (undecided)
                        undecided->push_back(std::move(candidate));
                    continue;
                }
            }
            if (queuedPage::holds(candidate, folded) != true)
                continue;
        }
        kept.push_back(std::move(candidate));
    }
    return kept;
}

std::vector<ClipboardItem> HistoryStore::fetchPage(const Filter& filter,
                                                   const ClipboardItem* olderThan,
                                                   const ClipboardItem* newerThan) {
    ++pageQueries_;
    std::vector<ClipboardItem> page;
    if (!queued_.clearsEverything()) {
        const auto request = pageRequest(filter, olderThan, newerThan);
        page = database_.fetchPage(request.limit, request.app, request.tag, request.category,
                                   filter.query, request.olderThan, request.newerThan,
                                   request.mask.get());
    }
    if (!filter.query.empty() && !database_.hasSearchIndex())
        writer_->wantUpkeep();
    std::vector<ClipboardItem> queued;
    for (auto& candidate : queuedCandidates(filter, olderThan, newerThan, true, nullptr))
        queued.push_back(std::move(candidate.listed));
    return queuedPage::merge(std::move(page), std::move(queued), pageSize, !olderThan && newerThan);
}

PageAttempt HistoryStore::fetchPageWithinBudget(const Filter& filter,
                                                const ClipboardItem* olderThan, std::size_t limit) {
    ++pageQueries_;
    PageAttempt attempt;
    if (!queued_.clearsEverything()) {
        attempt = database_.fetchPageWithinBudget(pageRequest(filter, olderThan, nullptr, limit));
        // Rows listed and not indexed yet: the writer takes them in between its changes.
        if (!attempt.complete && !filter.query.empty())
            writer_->wantUpkeep();
    }
    std::vector<queuedPage::Candidate> undecided;
    auto kept = queuedCandidates(filter, olderThan, nullptr, false, &undecided);
    if (attempt.complete && undecided.empty() && kept.empty())
        return attempt;
    // Where the page stops being decided: at the file's first undecided row, or at a row on its
    // way whose match rests on a large text, whichever comes first. Rows before it are shown at
    // once; the whole page is read apart.
    std::optional<ClipboardItem> until;
    bool nothingDecided = false;
    if (!attempt.complete) {
        if (attempt.undecidedFrom)
            until = attempt.undecidedFrom;
        else
            nothingDecided = true;
    }
    for (const auto& candidate : undecided)
        if (!until || queuedPage::pastCursor(*until, &candidate.listed, nullptr))
            until = candidate.listed;
    std::vector<ClipboardItem> queued;
    for (auto& candidate : kept)
        queued.push_back(std::move(candidate.listed));
    auto later = std::move(attempt.laterMatches);
    auto merged = queuedPage::merge(std::move(attempt.items), std::move(queued), limit, false);
    if (!until && !nothingDecided)
        return {std::move(merged), true};
    PageAttempt partial;
    for (auto& item : merged)
        (!nothingDecided && queuedPage::pastCursor(*until, &item, nullptr) ? partial.items : later)
            .push_back(std::move(item));
    partial.complete = partial.items.size() == limit;
    if (!partial.complete) {
        partial.undecidedFrom = until;
        partial.laterMatches = queuedPage::merge({}, std::move(later), limit, false);
    }
    return partial;
}

std::vector<ClipboardItem> HistoryStore::shownWhileReadingApart(PageAttempt attempt) {
    // Every match found so far: the rows whose text is at hand are listed at once, and the long
    // rows still undecided join them when the page read apart comes.
    return queuedPage::merge(std::move(attempt.items), std::move(attempt.laterMatches), pageSize,
                             false);
}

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
    filteredVersion_ = fileVersion();
    searchFailed_ = false;
    const auto limit = readLimit(filter);
    auto attempt = fetchPageWithinBudget(filter, nullptr, limit);
    const bool complete = attempt.complete;
    if (complete) {
        takeIntoFilter(std::move(attempt.items), limit, false);
    } else {
        filteredItems_ = shownWhileReadingApart(std::move(attempt));
        filteredSpare_.clear();
        filteredSpareEnds_ = false;
    }
    activeFilter_ = std::move(filter);
    filteredHasOlderItems_ = complete && filteredItems_.size() == pageSize;
    filteredHasNewerItems_ = false;
    if (!complete)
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
        if (!filteredHasOlderItems_ || filteredItems_.empty() ||
            filteredItems_.size() >= maxSessionItems)
            return filteredItems_;
        // The rows read past the list are its next ones.
        if (!filteredSpare_.empty()) {
            const auto moved =
                static_cast<std::ptrdiff_t>(std::min(filteredSpare_.size(), pageSize));
            filteredItems_.insert(filteredItems_.end(),
                                  std::make_move_iterator(filteredSpare_.begin()),
                                  std::make_move_iterator(filteredSpare_.begin() + moved));
            filteredSpare_.erase(filteredSpare_.begin(), filteredSpare_.begin() + moved);
            filteredLength_ = filteredItems_.size();
            filteredHasOlderItems_ = static_cast<std::size_t>(moved) == pageSize ||
                                     !filteredSpare_.empty() || !filteredSpareEnds_;
            if (!searchApart_ && !filteredSpareEnds_ && filteredSpare_.size() < spareRows / 2)
                readSpareApart();
            changed.emit();
            return filteredItems_;
        }
        // A page read apart extends the list once it is in.
        if (searchApart_)
            return filteredItems_;
        const auto limit = readLimit(filter);
        auto attempt = fetchPageWithinBudget(filter, &filteredItems_.back(), limit);
        if (!attempt.complete) {
            readPageApart(filter, &filteredItems_.back());
            return filteredItems_;
        }
        const auto before = filteredItems_.size();
        takeIntoFilter(std::move(attempt.items), limit, true);
        filteredHasOlderItems_ = filteredItems_.size() - before == pageSize;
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
        // The rows past the list are not the ones read past it any more.
        filteredSpare_.clear();
        filteredSpareEnds_ = false;
        filteredLength_ = filteredItems_.size();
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

HistoryStore::FileVersion HistoryStore::fileVersion() {
    const auto reader = database_.outsideVersion();
    // The reading connection sees every commit, the writer's own too, and cannot tell them
    // apart; the writer can (its connection sees only other programs' commits), so it is asked
    // to look whenever the file moved. Its answer comes back through onOutsideChange.
    if (reader != seenReaderVersion_) {
        // The writer looked when it opened the file: only a later move is news to it.
        if (seenReaderVersion_ != 0 && writer_)
            writer_->probe();
        seenReaderVersion_ = reader;
    }
    return {writer_ ? writer_->outsideVersion() : 0};
}

bool HistoryStore::FileVersion::outsideChangeSince(const FileVersion& read) const {
    // Only a commit the writer did not make: its own changes, index slices and bookkeeping are
    // in the lists already, or change nothing a list shows.
    return outside != read.outside;
}

bool HistoryStore::filteredIsStale() {
    // The store's own changes are in the list as they are made. A search given up is not read
    // again by a draw: the draw its own announcement brings would start it over and over while
    // the file stays out of reach.
    return fileVersion().outsideChangeSince(filteredVersion_);
}

bool HistoryStore::filteredListIsComing() {
    if (activeFilter_ && !isSearchingApart() && filteredIsStale()) {
        const Filter filter = *activeFilter_;
        filtered(filter.query, filter.category, filter.folderID, std::nullopt, filter.appBundleID);
    }
    return isSearchingApart();
}

void HistoryStore::followOutsideChanges() {
    // The writer looks too: a change it finds reaches the lists at the next draw.
    writer_->probe();
    if (!fileVersion().outsideChangeSince(windowVersion_) && !(activeFilter_ && filteredIsStale()))
        return;
    const NotifyWhenDone notify(*this);
    dropFilterCache();
    loadNewestPage();
}

void HistoryStore::resetToInitialPage() {
    const NotifyWhenDone notify(*this);
    if (items.get().size() <= pageSize && !activeFilter_ &&
        !fileVersion().outsideChangeSince(windowVersion_))
        return;
    // The history is as it was: what was counted stands (another program's change drops it).
    dropFilterCache(KeptCounts::kept);
    loadNewestPage();
}

} // namespace tandle
