#include "core/store/HistoryStore.h"

#include "core/store/FileRows.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace tandle {

// One copy of many files on its way into the history. The background builds its records and
// writes them a slice at a time; the main thread shows each slice as it comes.
struct HistoryStore::FileBatch {
    std::vector<std::filesystem::path> paths;
    Renewal renewal;
    Date now;
    // File records the history file has not taken yet, by path, as they were at the start.
    std::unordered_map<std::string, ClipboardItem> held;
    // With writes waiting, the new ones wait behind them, in memory.
    bool holdInMemory = false;
    std::atomic<bool> cancelled = false;
    // The clear that dropped the rest of the copy: a slice written meanwhile goes as it would.
    std::optional<ClearSelection> droppedBy;
    bool started = false;
    // The files of the copy (main thread; repeats counted once, once they are known), and how
    // many of them the history has taken: written to the file, or held in memory.
    std::size_t fileCount = 0;
    std::atomic<std::size_t> recorded = 0;
    // Built by the first slice's background turn: the records newest first, which of them were
    // stored then, and where the next slice begins. The background and the main thread take
    // turns with them: the next slice is handed to the background once the last one is shown.
    bool built = false;
    std::vector<ClipboardItem> records;
    std::unordered_set<Uuid> stored;
    std::size_t next = 0;
};

namespace {

// The records of `paths` on the stored rows of the same paths: newest first, and which of them
// are stored already.
std::vector<ClipboardItem> buildRecords(const std::vector<std::filesystem::path>& paths,
                                        std::vector<ClipboardItem> rows, Date now,
                                        std::unordered_set<Uuid>& stored) {
    std::unordered_map<std::string, ClipboardItem> known;
    for (auto& row : rows)
        if (row.filePath)
            known.insert_or_assign(*row.filePath, std::move(row));
    auto records = fileRows::newestFirst(paths, known, now);
    for (const auto& record : records) {
        const auto found = known.find(*record.filePath);
        if (found != known.end() && found->second.id == record.id)
            stored.insert(record.id);
    }
    return records;
}

} // namespace

void HistoryStore::addFiles(const std::vector<std::filesystem::path>& fileURLs,
                            std::optional<std::string> sourceBundleID,
                            std::optional<std::string> sourceAppName) {
    const NotifyWhenDone notify(*this);
    if (fileURLs.size() < 2 || !fileBatches_.empty()) {
        if (fileURLs.size() == 1)
            addFile(fileURLs.front(), std::move(sourceBundleID), std::move(sourceAppName));
        else if (!fileURLs.empty())
            addFilesInBackground(fileURLs, std::move(sourceBundleID), std::move(sourceAppName));
        return;
    }
    const Renewal renewal{std::move(sourceBundleID), std::move(sourceAppName), std::nullopt,
                          std::nullopt};
    auto rows = database_.fetchFiles();
    for (const auto& record : pending_.records())
        if (record.kind == ItemKind::file && record.filePath)
            rows.push_back(record);
    std::unordered_set<Uuid> stored;
    auto records = buildRecords(fileURLs, std::move(rows), clock_.now(), stored);
    for (auto& record : records)
        renewal.applyTo(record);
    if (writesWait() || !database_.insertBatch(records)) {
        for (const auto& record : records)
            holdFileRecord(record, stored.contains(record.id));
        noteWriteFailure();
    } else {
        std::vector<ClipboardItem> fresh;
        for (const auto& record : records)
            if (!stored.contains(record.id))
                fresh.push_back(record);
        recordDevices(fresh);
    }
    if (!showFiles(std::move(records), renewal))
        changed.emit();
    if (onInsert)
        onInsert();
}

void HistoryStore::addFilesInBackground(std::vector<std::filesystem::path> fileURLs,
                                        std::optional<std::string> sourceBundleID,
                                        std::optional<std::string> sourceAppName) {
    if (fileURLs.empty())
        return;
    auto batch = std::make_shared<FileBatch>();
    batch->paths = std::move(fileURLs);
    batch->renewal =
        Renewal{std::move(sourceBundleID), std::move(sourceAppName), std::nullopt, std::nullopt};
    // The time of the copy, also for a copy that waits behind another.
    batch->now = clock_.now();
    batch->fileCount = batch->paths.size();
    fileBatches_.push_back(batch);
    if (fileBatches_.size() == 1)
        startFileBatch(batch);
}

void HistoryStore::startFileBatch(const std::shared_ptr<FileBatch>& batch) {
    if (batch->started)
        return;
    batch->started = true;
    for (const auto& record : pending_.records())
        if (record.kind == ItemKind::file && record.filePath)
            batch->held.insert_or_assign(*record.filePath, record);
    batch->holdInMemory = writesWait();
    database_.setCheckpointsApart(true);
    writeNextFileSlice(batch);
}

// The files' attributes and the stored rows are read in the background, and each slice written
// there in its own turn. The next turn starts only once the main thread has shown this slice:
// taking the database again at once would keep a read of the main thread (a panel's counts and
// page) waiting behind the whole copy, not one slice. The log such a copy fills is copied into
// the history file from a connection apart, not inside a slice's commit while the main thread
// waits for it.
void HistoryStore::writeNextFileSlice(const std::shared_ptr<FileBatch>& batch) {
    std::weak_ptr<char> alive = lifetime_;
    Executor* executor = &executor_;
    executor_.runInBackground(TaskPriority::utility, [this, alive, executor, batch,
                                                      pass = gate_.pass()] {
        pass.enter([&] {
            if (batch->cancelled)
                return;
            if (!batch->built) {
                batch->records =
                    buildRecords(batch->paths, database_.fetchFiles(), batch->now, batch->stored);
                batch->built = true;
            }
            auto& records = batch->records;
            const std::size_t start = std::min(batch->next, records.size());
            const std::size_t end = std::min(records.size(), start + fileSliceRows);
            std::vector<ClipboardItem> slice(
                std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(start)),
                std::make_move_iterator(records.begin() + static_cast<std::ptrdiff_t>(end)));
            batch->next = end;
            const bool last = end == records.size();
            if (last)
                records = {};
            const bool written = writeFileSlice(*batch, slice);
            if (written)
                batch->recorded += slice.size();
            executor->postMain([this, alive, batch, slice = std::move(slice), written, last,
                                fileCount = end]() mutable {
                if (alive.expired())
                    return;
                if (last)
                    batch->fileCount = fileCount;
                landFileSlice(batch, std::move(slice), written, last);
            });
            database_.checkpointApart();
        });
    });
}

// Background: the slice's new records in one transaction, and the new time and source of those
// already stored (only those fields, so a star or tag given meanwhile stays). Records the file
// has not taken yet are left to the main thread.
bool HistoryStore::writeFileSlice(const FileBatch& batch, std::vector<ClipboardItem>& slice) {
    std::vector<ClipboardItem> fresh;
    bool written = !batch.holdInMemory;
    for (auto& record : slice) {
        if (const auto held = batch.held.find(*record.filePath); held != batch.held.end()) {
            const Date date = record.createdAt;
            record = held->second;
            record.createdAt = date;
        }
        batch.renewal.applyTo(record);
        if (!written || batch.held.contains(*record.filePath))
            continue;
        if (batch.stored.contains(record.id)) {
            using Promotion = SQLiteHistoryDatabase::Promotion;
            const auto promotion = database_.promote(record.id, record.createdAt,
                                                     record.sourceBundleID, record.sourceAppName);
            written = promotion != Promotion::failed;
            if (promotion != Promotion::absent)
                continue;
            // Deleted since the stored rows were read: recorded as a file copied for the first
            // time, not shown on top while the history file no longer holds it.
            const Date date = record.createdAt;
            record = fileRows::newRecord(*record.filePath);
            record.createdAt = date;
            batch.renewal.applyTo(record);
        }
        fresh.push_back(record);
    }
    if (!written || !database_.insertBatch(fresh))
        return false;
    recordDevices(fresh);
    return true;
}

void HistoryStore::recordDevices(const std::vector<ClipboardItem>& records) {
    std::vector<std::pair<Uuid, std::int64_t>> devices;
    for (const auto& record : records)
        if (record.filePath)
            if (const auto device = fileRows::deviceOf(*record.filePath))
                devices.emplace_back(record.id, *device);
    if (!devices.empty())
        database_.recordFileDevices(devices);
}

void HistoryStore::landFileSlice(const std::shared_ptr<FileBatch>& batch,
                                 std::vector<ClipboardItem> slice, bool written, bool last) {
    if (batch->droppedBy) {
        // Cleared while this slice was being written: what the clear takes of it goes, as the
        // rows stand now (a row starred meanwhile stays when the clear spares starred rows).
        if (written) {
            std::vector<Uuid> ids;
            for (const auto& record : slice)
                if (!batch->held.contains(*record.filePath))
                    ids.push_back(record.id);
            database_.deleteSelected(ids, *batch->droppedBy);
        }
        return;
    }
    if (written) {
        // Only what the file holds now is shown, as it holds it: a row deleted or cleared after
        // its slice was written stays gone, one starred or tagged since shows so.
        std::vector<Uuid> ids;
        for (const auto& record : slice)
            ids.push_back(record.id);
        std::unordered_map<Uuid, ClipboardItem> inFile;
        for (auto& state : database_.storedStates(ids))
            inFile.emplace(state.id, std::move(state));
        std::erase_if(slice, [&](const ClipboardItem& record) {
            return !batch->held.contains(*record.filePath) && !inFile.contains(record.id);
        });
        for (auto& record : slice) {
            if (const auto found = inFile.find(record.id); found != inFile.end()) {
                record.isFavorite = found->second.isFavorite;
                record.folderID = found->second.folderID;
            }
        }
    }
    {
        const NotifyWhenDone notify(*this);
        for (const auto& record : slice) {
            if (!written || batch->held.contains(*record.filePath))
                holdFileRecord(record, batch->stored.contains(record.id) ||
                                           batch->held.contains(*record.filePath));
        }
        if (!written) {
            batch->recorded += slice.size();
            noteWriteFailure();
        }
        const bool drew = showFiles(std::move(slice), batch->renewal);
        if (last) {
            fileBatches_.pop_front();
            // Views of a filtered list redraw once the whole copy is in.
            if (!drew)
                changed.emit();
            if (onInsert)
                onInsert();
        }
    }
    if (last) {
        if (!fileBatches_.empty())
            startFileBatch(fileBatches_.front());
        else if (checkpointsApart_ == 0)
            database_.setCheckpointsApart(false);
        return;
    }
    // The views follow a change on the next turn: they read the history file before the
    // background takes it for the next slice.
    executor_.postMain([this, alive = std::weak_ptr<char>(lifetime_), batch] {
        if (!alive.expired() && !batch->cancelled)
            writeNextFileSlice(batch);
    });
}

void HistoryStore::dropFileBatches(const ClearSelection& clear) {
    const auto dropped = [&clear](const FileBatch& batch) {
        // A clear of one application takes the copies made from it, not those of others.
        return clear.kind != ClearSelection::Kind::source ||
               batch.renewal.sourceBundleID == clear.sourceBundleID;
    };
    const bool frontGoes = !fileBatches_.empty() && dropped(*fileBatches_.front());
    std::erase_if(fileBatches_, [&](const std::shared_ptr<FileBatch>& batch) {
        if (!dropped(*batch))
            return false;
        batch->cancelled = true;
        batch->droppedBy = clear;
        return true;
    });
    if (fileBatches_.empty() && checkpointsApart_ == 0)
        database_.setCheckpointsApart(false);
    else if (!fileBatches_.empty() && frontGoes)
        startFileBatch(fileBatches_.front());
}

void HistoryStore::holdFileRecord(const ClipboardItem& record, bool stored) {
    if (!stored) {
        pending_.putRecord(record);
        return;
    }
    // Held already: it takes the copy's time and source, and keeps any change made meanwhile.
    if (auto* held = pending_.record(record.id)) {
        held->createdAt = record.createdAt;
        held->sourceBundleID = record.sourceBundleID;
        held->sourceAppName = record.sourceAppName;
        pending_.markChanged(record.id, itemField::promotion);
        return;
    }
    if (pending_.isRemoved(record.id))
        return; // deleted meanwhile: the delete came later and wins
    // The row as it is now, not as the copy read it when it began: only the copy's time and
    // source are written of it, but the rest is what is shown meanwhile.
    auto current = database_.fetch(record.id).value_or(record);
    current.createdAt = record.createdAt;
    current.sourceBundleID = record.sourceBundleID;
    current.sourceAppName = record.sourceAppName;
    pending_.putChange(std::move(current), itemField::promotion);
}

void HistoryStore::noteUnfinishedCopies() {
    if (fileBatches_.empty())
        return;
    for (const auto& batch : fileBatches_)
        batch->cancelled = true;
    // A slice being written now ends first: it counts as saved once the file has taken it.
    gate_.pass().enter([] {});
    UnfinishedCopy cut;
    for (const auto& batch : fileBatches_) {
        cut.files += batch->fileCount;
        cut.saved += std::min<std::size_t>(batch->recorded, batch->fileCount);
    }
    fileBatches_.clear();
    database_.setCheckpointsApart(false);
    Log::error("Store", "The program ends before a copy of " + std::to_string(cut.files) +
                            " files is saved whole: " + std::to_string(cut.saved) +
                            " of them are saved, " + std::to_string(cut.files - cut.saved) +
                            " are not");
    if (!cut.write(UnfinishedCopy::pathBeside(database_.fileURL())))
        Log::error("Store", "Cannot note the unfinished copy for the next start");
}

void HistoryStore::tellOfUnfinishedCopy() {
    const auto path = UnfinishedCopy::pathBeside(database_.fileURL());
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    if (const auto copy = UnfinishedCopy::read(path)) {
        auto notice = StorageNotice::copyCutShortOf(copy->files, copy->saved);
        Log::error("Store", notice.text());
        notify(std::move(notice));
    }
    std::filesystem::remove(path, error);
}

std::size_t HistoryStore::filesToRecord() const {
    std::size_t waiting = 0;
    for (const auto& batch : fileBatches_)
        waiting += batch->fileCount - std::min<std::size_t>(batch->recorded, batch->fileCount);
    return waiting;
}

bool HistoryStore::showFiles(std::vector<ClipboardItem> slice, const Renewal& renewal) {
    if (slice.empty())
        return false;
    std::unordered_map<Uuid, const ClipboardItem*> shown;
    for (const auto& record : items.get())
        shown.emplace(record.id, &record);
    bool inWindow = false;
    for (auto& record : slice) {
        // The window's copy may carry a change the stored row read in the background lacks.
        if (const auto found = shown.find(record.id); found != shown.end()) {
            const Date date = record.createdAt;
            record = *found->second;
            renewal.applyTo(record);
            record.createdAt = date;
            inWindow = true;
        }
    }
    const auto& window = items.get();
    // Older than a full window and not in it: the window stays as it is, and no view redraws.
    if (isUnlimited() && !inWindow && window.size() >= maxSessionItems &&
        slice.front().createdAt <= window.back().createdAt) {
        hasOlderItems_ = true;
        dropFilterCache();
        return false;
    }
    std::unordered_set<Uuid> ids;
    for (const auto& record : slice)
        ids.insert(record.id);
    items.mutate([&](auto& list) {
        std::erase_if(list, [&ids](const ClipboardItem& i) { return ids.contains(i.id); });
        std::vector<ClipboardItem> merged;
        merged.reserve(list.size() + slice.size());
        std::merge(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()),
                   std::make_move_iterator(slice.begin()), std::make_move_iterator(slice.end()),
                   std::back_inserter(merged), [](const ClipboardItem& a, const ClipboardItem& b) {
                       return a.createdAt > b.createdAt;
                   });
        list = std::move(merged);
        // Cut back here, not by trimWindow, so that the views redraw once.
        if (isUnlimited() && list.size() > maxSessionItems) {
            list.resize(maxSessionItems);
            hasOlderItems_ = true;
        }
    });
    dropFilterCache();
    enforceCap();
    return true;
}

} // namespace tandle
