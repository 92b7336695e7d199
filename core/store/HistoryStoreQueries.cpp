/*
 * Answers questions about the clipboard history: how many rows match, which applications they came
 * from, and what one row holds. Answers combine the file, read through database_, with the rows
 * still queued for it; the queue's mask keeps the file from counting a row the queue already
 * answers for. Counts are kept until the history changes, and countsGeneration_ tells a current
 * figure from a stale one. A slow count can run on another thread from a snapshot of the queue,
 * then land on the main thread, which stores it and emits changed so the views ask again.
 */
#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/storage/StoredCount.h"
#include "core/storage/StoredTextReader.h"
#include "core/support/Executor.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>

namespace tandle {

namespace {

// The error_code overload does not throw: a path that cannot be examined, such as one in an
// unreadable folder, counts as missing.
bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Decides for a queued row what the file's query decides for a stored one, so both halves of a
// count must apply the same conditions. A kind or application left unset restricts nothing.
bool countedBy(const ClipboardItem& record, const std::optional<ItemKind>& kind,
               ItemCategory category, const std::optional<Uuid>& tagID,
               const std::optional<std::string>& appBundleID) {
    if ((kind && record.kind != *kind) || (appBundleID && record.sourceBundleID != appBundleID))
        return false;
    // The tag wins over the category, as in the file's count.
    if (tagID)
        return record.folderID == tagID;
    switch (category) {
    case ItemCategory::all:
        return true;
    case ItemCategory::favorites:
        return record.isFavorite;
    case ItemCategory::images:
        return record.kind == ItemKind::image;
    case ItemCategory::files:
        return record.kind == ItemKind::file;
    case ItemCategory::tags:
        return record.folderID.has_value();
    }
    return false;
}

} // namespace

// Groups follow the order in which their first row appears in the filtered list, and rows keep
// their order within a group. Rows without an application share the group unknownID, whose
// bundleID stays unset.
std::vector<SourceGroup> HistoryStore::groupedSearch(const std::string& query) {
    const auto& list = filtered(query, ItemCategory::all);
    std::vector<SourceGroup> groups;
    std::unordered_map<std::string, std::size_t> groupIndex;
    for (const auto& record : list) {
        std::string key =
            record.sourceBundleID ? *record.sourceBundleID : std::string(SourceGroup::unknownID);
        // groups.size() is the position a new group is about to take, so the map holds indexes,
        // which stay valid when the vector reallocates. With two groups present, a new key gets 2
        // and its group is then pushed there.
        auto [found, isNew] = groupIndex.try_emplace(key, groups.size());
        if (isNew) {
            SourceGroup group;
            group.id = key;
            if (record.sourceBundleID)
                group.bundleID = key;
            // The first row met names the whole group; later rows with another name do not change
            // it.
            group.name = record.sourceAppName ? *record.sourceAppName
                                              : std::string(SourceGroup::unknownName);
            groups.push_back(std::move(group));
        }
        groups[found->second].items.push_back(record);
    }
    return groups;
}

// Called before kept figures are read or a landed one is compared with countsGeneration_, so that
// a change to the file from outside is noticed first. The version is remembered on each call, so
// one change drops the counts once.
void HistoryStore::dropCountsFromBefore() {
    const auto version = fileVersion();
    if (version.outsideChangeSince(countsVersion_))
        dropKeptCounts();
    countsVersion_ = version;
}

void HistoryStore::dropKeptCounts() {
    keptCounts_.clear();
    keptSourceCounts_.reset();
    // Counts still running on another thread carry the old generation, which is how they are
    // recognised as stale when they land. lastCounts_ and lastSourceCounts_ survive, to be shown
    // meanwhile.
    ++countsGeneration_;
}

// Appends without looking for an equal entry: both callers check first that none is kept.
void HistoryStore::keep(const KeptCount& wanted, std::int64_t counted) {
    KeptCount kept = wanted;
    kept.count = counted;
    kept.generation = countsGeneration_;
    keptCounts_.push_back(kept);
    noteLast(kept);
}

// Holds one figure per wanted count, the latest known. A count of generation 7 that lands after
// one of generation 8 was noted changes nothing.
void HistoryStore::noteLast(const KeptCount& counted) {
    const auto last = std::find_if(lastCounts_.begin(), lastCounts_.end(),
                                   [&](const KeptCount& other) { return other.counts(counted); });
    if (last == lastCounts_.end())
        lastCounts_.push_back(counted);
    else if (last->generation <= counted.generation)
        *last = counted;
}

// Counts on the calling thread when no figure is kept. A failed count is still returned but not
// kept, so the next call counts again.
std::int64_t HistoryStore::keptCount(const KeptCount& wanted,
                                     const std::function<std::int64_t(bool* failed)>& count) {
    dropCountsFromBefore();
    for (const auto& kept : keptCounts_)
        if (kept.counts(wanted))
            return kept.count;
    bool failed = false;
    ++countQueries_;
    const std::int64_t counted = count(&failed);
    if (!failed)
        keep(wanted, counted);
    return counted;
}

namespace {

// Adds the rows on their way to the file (`sources`: each one's application id and name) to the
// file's groups.
void addSources(std::vector<SourceCount>& counts,
                const std::vector<std::pair<std::string, std::string>>& sources) {
    for (const auto& source : sources) {
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&](const SourceCount& c) { return c.bundleID == source.first; });
        // insert may move the vector's storage, so found is taken from its result. With a file
        // group a at 3 and sources a, a, b, the outcome is a at 5 and a new b at 1.
        if (found == counts.end())
            found = counts.insert(counts.end(), {source.first, source.second, 0});
        found->count += 1;
    }
}

} // namespace

// Gives one entry per queued row, not per application: addSources adds one for each entry. Rows
// removed or without an application identifier are left out, and the identifier stands in for a
// missing name.
std::vector<std::pair<std::string, std::string>> HistoryStore::heldSources() const {
    std::vector<std::pair<std::string, std::string>> sources;
    for (const auto& [id, row] : queued_.rows()) {
        const auto& record = row.listed;
        if (row.removed || !record.sourceBundleID || record.sourceBundleID->empty())
            continue;
        sources.emplace_back(*record.sourceBundleID,
                             record.sourceAppName.value_or(*record.sourceBundleID));
    }
    return sources;
}

std::vector<SourceCount> HistoryStore::sourceCounts() {
    dropCountsFromBefore();
    if (keptSourceCounts_)
        return *keptSourceCounts_;
    // When the queue clears everything the file need not be read, so the answer is made at once
    // below. Otherwise, with counts taken apart, the caller gets the last known groups, or an
    // empty list before the first have landed.
    if (!queued_.clearsEverything() && database_.countsApart()) {
        groupSourcesApart();
        return lastSourceCounts_.value_or(std::vector<SourceCount>{});
    }
    bool failed = false;
    ++countQueries_;
    auto counts = queued_.clearsEverything()
                      ? std::vector<SourceCount>{}
                      : database_.sourceCounts(queued_.mask().get(), &failed);
    addSources(counts, heldSources());
    if (!failed) {
        keptSourceCounts_ = counts;
        lastSourceCounts_ = counts;
        lastSourceGeneration_ = countsGeneration_;
    }
    return counts;
}

void HistoryStore::groupSourcesApart() {
    // One grouping runs at a time. A call during it only records whether the history has changed
    // since it began, and landSourcesApart starts the next one if so.
    if (sourcesApart_) {
        sourcesWanted_ = *sourcesApart_ != countsGeneration_;
        return;
    }
    sourcesApart_ = countsGeneration_;
    sourcesWanted_ = false;
    // The queue as it is now: its rows are grouped here, whatever the writer does meanwhile.
    auto mask = queued_.mask();
    // The mask, the held rows and the generation are captured together, before the task starts, so
    // they describe the same moment. executor is captured by itself because the task posts its
    // result without going through this; alive is checked on the main thread before this is used
    // there.
    executor_.runForAnswer(
        TaskPriority::utility, "the history's applications",
        [this, &executor = executor_, alive = std::weak_ptr<char>(lifetime_), pass = gate_.pass(),
         file = database_.openedFile(), mask, held = heldSources(),
         generation = countsGeneration_]() mutable {
            auto stored = sourceCountsStoredApart(file, mask.get());
            // Another file at the history's path: grouped on the store's connection, which the
            // main thread waits for meanwhile.
            if (!stored && !file.atItsPath() && !pass.enter([&] {
                    bool failed = false;
                    auto counted = database_.sourceCounts(mask.get(), &failed);
                    if (!failed)
                        stored = std::move(counted);
                }))
                return;
            // Held rows are added only to a successful reading; otherwise an empty optional
            // travels on and tells landSourcesApart that the grouping failed.
            if (stored)
                addSources(*stored, held);
            executor.postMain([this, alive, generation, counted = std::move(stored)]() mutable {
                if (!alive.expired())
                    landSourcesApart(generation, std::move(counted));
            });
        });
}

void HistoryStore::landSourcesApart(std::uint64_t generation,
                                    std::optional<std::vector<SourceCount>> counted) {
    // Cleared first, or the groupSourcesApart call below would take this finished grouping for a
    // running one and start nothing.
    sourcesApart_.reset();
    dropCountsFromBefore();
    // Figures older than the last ones are ignored: generation 4 landing after generation 5 was
    // stored leaves both results as they are.
    if (counted && generation >= lastSourceGeneration_) {
        lastSourceCounts_ = *counted;
        lastSourceGeneration_ = generation;
        // One a change made stale since is only the last figure: the next draw groups again.
        if (generation == countsGeneration_)
            keptSourceCounts_ = std::move(*counted);
    }
    // A failed grouping is asked again at the next draw; a later generation's now.
    if (sourcesWanted_ && !keptSourceCounts_)
        groupSourcesApart();
    // A failure brings nothing new to draw, so no signal is sent.
    if (counted)
        changed.emit();
}

// Returns the kept figure, counts at once, or starts a count apart and returns the last figure
// meanwhile. An empty result means that no figure is known yet, not that nothing matches; changed
// tells the caller when to ask again.
std::optional<std::int64_t> HistoryStore::count(std::optional<ItemKind> kind, ItemCategory category,
                                                const std::optional<Uuid>& tagID,
                                                const std::optional<std::string>& appBundleID) {
    const KeptCount wanted{kind, category, tagID, appBundleID};
    dropCountsFromBefore();
    for (const auto& kept : keptCounts_)
        if (kept.counts(wanted))
            return kept.count;
    if (queued_.clearsEverything() || !database_.countsApart())
        return keptCount(wanted, [&](bool* failed) { return countRows(wanted, failed); });
    countApart(wanted, heldRows(wanted));
    // Not kept until the count apart is in: the figure given last stands meanwhile, none before.
    const auto last = std::find_if(lastCounts_.begin(), lastCounts_.end(),
                                   [&](const KeptCount& other) { return other.counts(wanted); });
    if (last == lastCounts_.end())
        return std::nullopt;
    return last->count;
}

// Unlike count, waits for the figure and so always has one to return. What it keeps also serves
// later calls of count with the same conditions.
std::int64_t HistoryStore::countWhole(std::optional<ItemKind> kind, ItemCategory category) {
    const KeptCount wanted{kind, category, std::nullopt, std::nullopt};
    return keptCount(wanted, [&](bool* failed) { return countRows(wanted, failed); });
}

std::int64_t HistoryStore::heldRows(const KeptCount& wanted) const {
    // Unlike a filter, an empty application identifier is a condition of its own here.
    std::int64_t held = 0;
    for (const auto& [id, row] : queued_.rows())
        held += !row.removed && countedBy(row.listed, wanted.kind, wanted.category, wanted.tagID,
                                          wanted.appBundleID)
                    ? 1
                    : 0;
    return held;
}

// If the file has 10 matching rows and the queue holds new states for 2 of them, one still
// matching and one removed, the mask leaves 8 and the queue adds 1, giving 9.
std::int64_t HistoryStore::countRows(const KeptCount& wanted, bool* failed) {
    // The file counts what the queue does not answer for; the queue counts the rest as the views
    // show it.
    const std::int64_t held = heldRows(wanted);
    if (queued_.clearsEverything())
        return held;
    return database_.count(wanted.kind, wanted.appBundleID, wanted.tagID, wanted.category,
                           queued_.mask().get(), failed) +
           held;
}

void HistoryStore::countApart(const KeptCount& wanted, std::int64_t held) {
    const auto generation = countsGeneration_;
    // The same count is not started twice within a generation. After a change a new one may run
    // beside the stale one, since the generation is part of the comparison.
    if (std::any_of(countsApart_.begin(), countsApart_.end(), [&](const auto& running) {
            return running.first.counts(wanted) && running.second == generation;
        }))
        return;
    countsApart_.emplace_back(wanted, generation);
    // The queue as it is now (null when empty): its rows are counted in `held`, whatever the
    // writer does meanwhile.
    auto mask = queued_.mask();
    executor_.runForAnswer(
        TaskPriority::utility, "a count of the history",
        [this, &executor = executor_, alive = std::weak_ptr<char>(lifetime_), pass = gate_.pass(),
         file = database_.openedFile(), mask, wanted, held, generation]() mutable {
            const auto query = historySql::countQuery(wanted.kind, wanted.appBundleID, wanted.tagID,
                                                      wanted.category, std::nullopt, mask.get());
            auto stored = countStoredApart(file, query, mask.get());
            // Another file at the history's path: counted on the store's connection, which the
            // main thread waits for meanwhile.
            if (!stored && !file.atItsPath() && !pass.enter([&] {
                    bool failed = false;
                    const auto counted =
                        database_.count(wanted.kind, wanted.appBundleID, wanted.tagID,
                                        wanted.category, mask.get(), &failed);
                    if (!failed)
                        stored = counted;
                }))
                return;
            // The held rows join the stored count here, 40 stored and 2 held making 42. A failed
            // reading stays empty, so the held rows alone are never passed off as the total.
            executor.postMain([this, alive, wanted, generation,
                               counted = stored ? std::optional(*stored + held) : std::nullopt] {
                if (!alive.expired())
                    landCountApart(wanted, generation, counted);
            });
        });
}

void HistoryStore::landCountApart(const KeptCount& wanted, std::uint64_t generation,
                                  std::optional<std::int64_t> counted) {
    // Removed whether the count succeeded or not, since an entry left behind would keep countApart
    // from asking again in this generation.
    std::erase_if(countsApart_, [&](const auto& running) {
        return running.first.counts(wanted) && running.second == generation;
    });
    dropCountsFromBefore();
    // A failed count is asked again at the next draw.
    if (!counted)
        return;
    if (generation == countsGeneration_) {
        // A count made on the main thread, as by countWhole, may have kept this figure while the
        // task ran; keep would add a second entry.
        if (std::none_of(keptCounts_.begin(), keptCounts_.end(),
                         [&](const KeptCount& kept) { return kept.counts(wanted); }))
            keep(wanted, *counted);
    } else {
        // A change since made it stale: not kept (the next draw counts again), but a figure
        // known later than the last one shown.
        KeptCount stale = wanted;
        // The figure keeps the generation it was counted under, so noteLast will not let it
        // replace a later one.
        stale.count = *counted;
        stale.generation = generation;
        noteLast(stale);
    }
    changed.emit();
}

// Stops counting at atMost, which is part of the kept entry because the figure depends on it. With
// atMost 100 and 30 held rows, the file is asked for at most 70; if the queue alone reaches 100,
// the file is not read.
std::int64_t HistoryStore::countUpTo(std::int64_t atMost, ItemCategory category,
                                     const std::optional<Uuid>& tagID) {
    return keptCount({std::nullopt, category, tagID, std::nullopt, atMost}, [&](bool* failed) {
        std::int64_t held = 0;
        for (const auto& [id, row] : queued_.rows())
            held +=
                !row.removed && countedBy(row.listed, std::nullopt, category, tagID, std::nullopt)
                    ? 1
                    : 0;
        if (held >= atMost)
            return atMost;
        const std::int64_t stored =
            queued_.clearsEverything()
                ? 0
                : database_.countUpTo(atMost - held, std::nullopt, tagID, category,
                                      queued_.mask().get(), failed);
        return std::clamp<std::int64_t>(stored + held, 0, atMost);
    });
}

// An empty optional counts the rows that have no application, as the comparison is between
// optionals. The result is not kept: each call counts again.
std::int64_t HistoryStore::countSource(const std::optional<std::string>& bundleID) {
    std::int64_t held = 0;
    for (const auto& [id, row] : queued_.rows())
        held += !row.removed && row.listed.sourceBundleID == bundleID ? 1 : 0;
    const std::int64_t stored =
        queued_.clearsEverything() ? 0 : database_.countSource(bundleID, queued_.mask().get());
    return stored + held;
}

// Looks in the loaded window, then the queue, then the file. The queue must come before the file,
// which may still hold the row's earlier state or one already deleted.
std::optional<ClipboardItem> HistoryStore::item(const Uuid& id) {
    if (auto index = windowIndex(id))
        return items.get()[*index];
    // A row on its way to the file is as the store shows it (gone once deleted).
    if (const auto* row = queued_.find(id)) {
        if (row->removed)
            return std::nullopt;
        return row->listed;
    }
    if (queued_.clearsEverything())
        return std::nullopt;
    // A large text comes as a page lists it, its beginning: the complete one is read apart,
    // and off the main thread (withFullText).
    auto stored = database_.storedTextBytes(id).value_or(0) >= largeTextBytes
                      ? database_.fetchListed(id)
                      : database_.fetch(id);
    // A clear on its way hides what it takes from every list: from here too.
    if (stored && queued_.clearTakes(*stored))
        return std::nullopt;
    return stored;
}

// Tells whether the content is there to copy, not just the row. An image may still be held in
// memory before its file exists, so either is enough; a file item needs its path to exist now.
bool HistoryStore::canCopy(const ClipboardItem& item) const {
    switch (item.kind) {
    case ItemKind::text:
        return item.text.has_value();
    case ItemKind::image:
        return item.imageFilename &&
               (heldImage(item.id) || pathExists(imagesDirectory() / *item.imageFilename));
    case ItemKind::file:
        return item.filePath && pathExists(*item.filePath);
    }
    return false;
}

// Only a truncated item needs a lookup: first the text still ahead of the file, then the stored
// one. If neither gives it, the item's own shortened text is returned.
std::optional<std::string> HistoryStore::fullText(const ClipboardItem& item) {
    if (item.isTextTruncated) {
        if (const std::string* ahead = textAhead(item.id))
            return *ahead;
        if (auto text = database_.fetchFullText(item.id))
            return text;
    }
    return item.text;
}

} // namespace tandle
