#include "core/store/HistoryStore.h"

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
      database_(root_ / "history.sqlite3") {
    itemsChanged_ = items.changed.connect([this](const auto&) { changed.emit(); });
    foldersChanged_ = folders.changed.connect([this](const auto&) { changed.emit(); });
    std::error_code ignored;
    std::filesystem::create_directories(imagesDirectory(), ignored);
    // A database that cannot be opened leaves a working store that keeps its writes in memory.
    openHistoryFile("History cannot be opened: ");
    tellOfUnfinishedCopy();
    // Damage met while the history is in use is checked at once, not at the next start.
    database_.setDamageHandler(
        [&executor = executor_, alive = std::weak_ptr<char>(lifetime_), this] {
            executor.postMain([this, alive] {
                if (!alive.expired())
                    runIntegrityCheck();
            });
        });
    folders.set(database_.fetchAllFolders());
}

HistoryStore::~HistoryStore() {
    // A last try for what the file has not taken yet.
    saveWhatWaits();
}

void HistoryStore::load() {
    const NotifyWhenDone notify(*this);
    std::error_code error;
    if (std::filesystem::exists(root_ / "history.json", error))
        migrateLegacyJSON();
    if (isUnlimited()) {
        loadNewestPage();
    } else {
        items.set(database_.fetchAll());
        hasOlderItems_ = false;
        hasNewerItems_ = false;
    }
    folders.set(database_.fetchAllFolders());
    dropFilterCache();
    enforceCap();
}

void HistoryStore::setCapacity(std::int64_t cap) {
    const NotifyWhenDone notify(*this);
    cap_ = cap < 1 ? 1 : cap;
    enforceCap();
}

void HistoryStore::enforceCap() {
    const NotifyWhenDone notify(*this);
    if (cap_ < 1 || isUnlimited())
        return;
    auto isUnprotected = [](const ClipboardItem& i) { return !i.isFavorite && !i.folderID; };
    const auto& window = items.get();
    auto unprotected =
        static_cast<std::int64_t>(std::count_if(window.begin(), window.end(), isUnprotected));
    while (unprotected > cap_) {
        const auto& current = items.get();
        auto last = std::find_if(current.rbegin(), current.rend(), isUnprotected);
        if (last == current.rend())
            return;
        ClipboardItem evicted = *last;
        auto index = static_cast<std::ptrdiff_t>(current.size()) - 1 - (last - current.rbegin());
        items.mutate([index](auto& list) { list.erase(list.begin() + index); });
        if (evicted.imageFilename)
            removeImageFile(*evicted.imageFilename);
        deleteRow(evicted.id);
        --unprotected;
    }
}

void HistoryStore::trimWindow() {
    if (!isUnlimited() || items.get().size() <= maxSessionItems)
        return;
    items.mutate([](auto& list) { list.resize(maxSessionItems); });
    hasOlderItems_ = true;
}

void HistoryStore::dropFilterCache() {
    stopReadingApart();
    activeFilter_.reset();
    filteredItems_.clear();
}

std::optional<std::size_t> HistoryStore::windowIndex(const Uuid& id) const {
    const auto& window = items.get();
    for (std::size_t i = 0; i < window.size(); ++i) {
        if (window[i].id == id)
            return i;
    }
    return std::nullopt;
}

std::vector<ClipboardItem> HistoryStore::fetchPage(const Filter& filter,
                                                   const ClipboardItem* olderThan,
                                                   const ClipboardItem* newerThan) {
    ++pageQueries_;
    auto cursor = [](const ClipboardItem* item) {
        return item ? std::optional<ClipboardItem>(*item) : std::nullopt;
    };
    auto page = database_.fetchPage(static_cast<std::int64_t>(pageSize), filter.appBundleID,
                                    filter.folderID, filter.category, filter.query,
                                    cursor(olderThan), cursor(newerThan));
    // A search that found too much to index at once (a bulk change) leaves it to a build apart.
    if (!filter.query.empty())
        buildSearchIndexInBackground();
    return page;
}

PageAttempt HistoryStore::fetchPageWithinBudget(const Filter& filter,
                                                const ClipboardItem* olderThan) {
    ++pageQueries_;
    auto attempt = database_.fetchPageWithinBudget(
        static_cast<std::int64_t>(pageSize), filter.appBundleID, filter.folderID, filter.category,
        filter.query, olderThan ? std::optional<ClipboardItem>(*olderThan) : std::nullopt,
        std::nullopt);
    if (!filter.query.empty())
        buildSearchIndexInBackground();
    return attempt;
}

void HistoryStore::loadNewestPage() {
    windowVersion_ = database_.outsideVersion();
    auto page = fetchPage(Filter{}, nullptr, nullptr);
    hasOlderItems_ = page.size() == pageSize;
    mergePending(page);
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

} // namespace tandle
