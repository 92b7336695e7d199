/*
 * Opens and closes the history and keeps the lists in memory in step with its changes: the window,
 * the tags and the cached filtered list with its spare rows. The constructor opens the file before
 * it makes the writer; load then fills the lists, laying queued changes over what the reading
 * connection returns. A change of one row reaches the filtered list through showRowInFilter, which
 * edits it in place or drops it. The nesting depth and the announcement counter shared with
 * NotifyWhenDone decide whether such a change still has to be told.
 */
#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace tandle {

HistoryStore::HistoryStore(std::filesystem::path rootDirectory, std::int64_t cap,
                           Executor& executor, Clock& clock)
    : root_(std::move(rootDirectory)), cap_(cap), executor_(executor), clock_(clock),
      writerDatabase_(root_ / "history.sqlite3"), database_(root_ / "history.sqlite3") {
    // Both lists feed one signal; the counter lets FilteredHold see whether either has already
    // told of a change.
    itemsChanged_ = items.changed.connect([this](const auto&) {
        ++announcements_;
        changed.emit();
    });
    foldersChanged_ = folders.changed.connect([this](const auto&) {
        ++announcements_;
        changed.emit();
    });
    std::error_code ignored;
    std::filesystem::create_directories(imagesDirectory(), ignored);
    // A database that cannot be opened leaves a working store that keeps its changes queued.
    openHistoryFile("History cannot be opened: ");
    const bool indexRemakeOwed = writerDatabase_.searchIndexRemakeOwed();
    writer_ = std::make_unique<HistoryWriter>(writerDatabase_, executor_);
    wireWriter();
    if (indexRemakeOwed)
        remakeSearchIndexFirst();
    tellOfUnfinishedCopy();
    // Damage met while the history is in use is checked at once, not at the next start. The
    // writer's connection meets it on its own thread: the check starts on the main queue.
    const auto onDamage = [&executor = executor_, alive = std::weak_ptr<char>(lifetime_), this] {
        // The executor is captured by itself, so the handler need not reach through `this` on the
        // writer's thread; the store is touched only in the main queue's turn, once `alive` shows
        // it still exists.
        executor.postMain([this, alive] {
            if (!alive.expired())
                runIntegrityCheck();
        });
    };
    writerDatabase_.setDamageHandler(onDamage);
    database_.setDamageHandler(onDamage);
    folders.set(database_.fetchAllFolders());
}

HistoryStore::~HistoryStore() {
    // A last try for what the file has not taken yet.
    close();
}

void HistoryStore::load() {
    const NotifyWhenDone notify(*this);
    std::error_code error;
    if (std::filesystem::exists(root_ / "history.json", error))
        migrateLegacyJSON();
    loadWindow();
    folders.set(queued_.tagsOver(database_.fetchAllFolders()));
    dropFilterCache();
    enforceCap();
}

void HistoryStore::loadWindow() {
    if (isUnlimited()) {
        loadNewestPage();
    } else {
        auto all = queued_.clearsEverything() ? std::vector<ClipboardItem>{} : database_.fetchAll();
        // Rows the queue answers for leave the file's list and, unless removed, come back from
        // memory below; otherwise an edited row would be listed twice, once in its old state.
        std::erase_if(all, [this](const ClipboardItem& i) { return queued_.find(i.id); });
        for (const auto& [id, row] : queued_.rows())
            if (!row.removed)
                all.push_back(row.listed);
        std::sort(all.begin(), all.end(), [](const ClipboardItem& a, const ClipboardItem& b) {
            if (a.createdAt.secondsSince1970 != b.createdAt.secondsSince1970)
                return a.createdAt.secondsSince1970 > b.createdAt.secondsSince1970;
            // Equal dates fall back to the larger id first, because std::sort keeps no order of
            // its own among equals.
            return b.id < a.id;
        });
        items.set(std::move(all));
        hasOlderItems_ = false;
        hasNewerItems_ = false;
    }
}

void HistoryStore::setCapacity(std::int64_t cap) {
    const NotifyWhenDone notify(*this);
    cap_ = cap < 1 ? 1 : cap;
    enforceCap();
}

void HistoryStore::enforceCap() {
    const NotifyWhenDone notify(*this);
    // setCapacity raises a cap below 1 to 1, but the constructor stores it as given; nothing is
    // evicted then.
    if (cap_ < 1 || isUnlimited())
        return;
    auto isUnprotected = [](const ClipboardItem& i) { return !i.isFavorite && !i.folderID; };
    const auto& window = items.get();
    auto unprotected =
        static_cast<std::int64_t>(std::count_if(window.begin(), window.end(), isUnprotected));
    bool letGo = false;
    while (unprotected > cap_) {
        const auto& current = items.get();
        auto last = std::find_if(current.rbegin(), current.rend(), isUnprotected);
        if (last == current.rend())
            break;
        // Copied before the erase, which ends the element `last` points at, while queueDelete
        // still needs the record. In a window of 5 whose last row is starred, the reverse distance
        // is 1 and the index 5 - 1 - 1 = 3.
        ClipboardItem evicted = *last;
        auto index = static_cast<std::ptrdiff_t>(current.size()) - 1 - (last - current.rbegin());
        items.mutate([index](auto& list) { list.erase(list.begin() + index); });
        queueDelete(evicted);
        --unprotected;
        // A filtered list kept through the copy that made room may hold the row let go.
        letGo = true;
    }
    if (letGo)
        dropFilterCache();
}

void HistoryStore::trimWindow() {
    if (!isUnlimited() || items.get().size() <= maxSessionItems)
        return;
    items.mutate([](auto& list) { list.resize(maxSessionItems); });
    hasOlderItems_ = true;
}

HistoryStore::NotifyWhenDone::FilteredHold::FilteredHold(HistoryStore& owner)
    : store(owner), announcedBefore(owner.announcements_) {
    ++store.notifyDepth_;
}

// Only the outermost hold acts: a nested one returns at the depth test and leaves filteredDropped_
// set for it. As the first member of NotifyWhenDone this ends after the holds of both lists, so
// the counter already includes what they announced, and `changed` is not fired a second time.
HistoryStore::NotifyWhenDone::FilteredHold::~FilteredHold() {
    if (--store.notifyDepth_ > 0 || !std::exchange(store.filteredDropped_, false))
        return;
    if (store.announcements_ == announcedBefore)
        store.changed.emit();
}

bool HistoryStore::filterTakesRowsInPlace() {
    if (!activeFilter_ || !activeFilter_->query.empty() || filteredHasNewerItems_ ||
        searchFailed_ || filteredIsStale())
        return false;
    // Rows read apart past the spare ones are brought up to the changes made meanwhile as they
    // land.
    return !searchApart_ || searchApart_->spare;
}

void HistoryStore::showRowInFilter(const Uuid& id, const std::optional<ClipboardItem>& now) {
    // Only a list of the newest rows without a search, read whole so far: another is read again.
    if (!filterTakesRowsInPlace())
        return dropFilterCache();
    // Must be worked out before the lists are joined and emptied below.
    const bool wholeShown = filteredSpareEnds_ && filteredSpare_.empty();
    std::vector<ClipboardItem> rows = std::move(filteredItems_);
    rows.insert(rows.end(), std::make_move_iterator(filteredSpare_.begin()),
                std::make_move_iterator(filteredSpare_.end()));
    filteredItems_.clear();
    filteredSpare_.clear();
    // The old copy goes first in every case, so a row that changed or moved is not listed twice,
    // and an absent `now` amounts to a removal.
    std::erase_if(rows, [&](const ClipboardItem& row) { return row.id == id; });
    if (searchApart_)
        changedWhileReadingSpare_.emplace_back(id, now);
    if (now && queuedPage::keptByFilters(*now, *activeFilter_)) {
        // Before the first row older than it; past the rows read only when none lies beyond.
        const auto at = std::find_if(rows.begin(), rows.end(), [&](const ClipboardItem& row) {
            return queuedPage::pastCursor(row, &*now, nullptr);
        });
        // With more rows unread, one of them may be newer than this row, so its place is unknown
        // and it is left to a later read.
        if (at != rows.end() || filteredSpareEnds_)
            rows.insert(at, *now);
    }
    // A list showing all of its 12 rows grows to 13 with a new one, up to 150. Otherwise the
    // length stands, and the row pushed past it becomes the first spare.
    if (wholeShown)
        filteredLength_ = std::min(rows.size(), maxSessionItems);
    const auto shown = static_cast<std::ptrdiff_t>(std::min(rows.size(), filteredLength_));
    filteredItems_.assign(std::make_move_iterator(rows.begin()),
                          std::make_move_iterator(rows.begin() + shown));
    filteredSpare_.assign(std::make_move_iterator(rows.begin() + shown),
                          std::make_move_iterator(rows.end()));
    if (!filteredSpare_.empty())
        filteredHasOlderItems_ = true;
    // With spareRows at 30, a refill starts once 14 or fewer are left, before removals can leave
    // the list short.
    if (!searchApart_ && !filteredSpareEnds_ && filteredSpare_.size() < spareRows / 2)
        readSpareApart();
    // The list was edited rather than dropped, but the enclosing hold must still tell the views
    // when neither the window nor the tags announce anything.
    if (notifyDepth_ > 0)
        filteredDropped_ = true;
    dropKeptCounts();
}

void HistoryStore::showQueuedRowInFilter(const Uuid& id) {
    const auto* row = queued_.find(id);
    if (!row)
        return dropFilterCache();
    showRowInFilter(id, row->removed ? std::nullopt : std::optional(row->listed));
}

void HistoryStore::takeIntoFilter(std::vector<ClipboardItem> rows, std::size_t limit, bool append) {
    if (!append)
        filteredItems_.clear();
    // Fewer rows than asked for means none lie beyond. With a limit of 60, 45 rows give 30 shown,
    // 15 spare and the end reached; a full 60 leaves the end open.
    filteredSpareEnds_ = rows.size() < limit;
    const auto shown = static_cast<std::ptrdiff_t>(std::min(rows.size(), pageSize));
    filteredItems_.insert(filteredItems_.end(), std::make_move_iterator(rows.begin()),
                          std::make_move_iterator(rows.begin() + shown));
    filteredSpare_.assign(std::make_move_iterator(rows.begin() + shown),
                          std::make_move_iterator(rows.end()));
    filteredLength_ = filteredItems_.size();
}

void HistoryStore::dropFilterCache(KeptCounts counts) {
    if (activeFilter_ && notifyDepth_ > 0)
        filteredDropped_ = true;
    stopReadingApart();
    activeFilter_.reset();
    filteredItems_.clear();
    filteredSpare_.clear();
    filteredSpareEnds_ = false;
    filteredLength_ = 0;
    changedWhileReadingSpare_.clear();
    if (counts == KeptCounts::kept)
        return;
    dropKeptCounts();
}

std::optional<std::size_t> HistoryStore::windowIndex(const Uuid& id) const {
    const auto& window = items.get();
    for (std::size_t i = 0; i < window.size(); ++i) {
        if (window[i].id == id)
            return i;
    }
    return std::nullopt;
}

void HistoryStore::loadNewestPage() {
    // Taken before the page is read: a change by another program in between then makes the page
    // count as outdated, instead of passing unnoticed.
    windowVersion_ = fileVersion();
    auto page = fetchPage(Filter{}, nullptr, nullptr);
    // A full page only suggests that older rows exist; a history of exactly 30 sets this too.
    hasOlderItems_ = page.size() == pageSize;
    hasNewerItems_ = false;
    items.set(std::move(page));
}

void HistoryStore::removeImageFile(const std::string& imageFilename) const {
    // Only files inside the images folder are ever removed, whatever a row names.
    if (!imageFiles::isPlainFileName(imageFilename))
        return;
    std::error_code ignored;
    std::filesystem::remove(imagesDirectory() / imageFilename, ignored);
}

void HistoryStore::removeFromWindow(const std::function<bool(const ClipboardItem&)>& selected) {
    const auto& window = items.get();
    // Checked first so that a call matching nothing leaves the published list untouched.
    if (std::none_of(window.begin(), window.end(), selected))
        return;
    items.mutate([&selected](auto& list) { std::erase_if(list, selected); });
}

} // namespace tandle
