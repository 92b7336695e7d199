#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/store/FileRows.h"
#include "core/store/ReadAttempts.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace tandle {

// One copy of many files on its way into the history. The background reads the stored file rows
// and builds its records once; the main thread then shows and queues them a slice at a time, each
// in a turn of its own.
struct HistoryStore::FileBatch {
    std::vector<std::filesystem::path> paths;
    Renewal renewal;
    Date now;
    std::atomic<bool> cancelled = false;
    bool started = false;
    // The files of the copy (repeats counted once, once they are known), and how many of them
    // were handed to the writer.
    std::size_t fileCount = 0;
    std::size_t queuedFiles = 0;
    // The rows the queue answers for, as the store shows them when the copy began: they stand
    // for the file's rows of the same ids (those removed are left out).
    std::vector<ClipboardItem> queuedRows;
    std::unordered_set<Uuid> hidden;
    SQLiteHistoryDatabase::ReadOnly readOnly = SQLiteHistoryDatabase::ReadOnly::no;
    // Built by the first background turn: the records newest first, which of them were stored
    // then, and where the next slice begins.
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
    auto rows = queued_.clearsEverything()
                    ? std::vector<ClipboardItem>{}
                    : readAttempts::untilRead(
                          [this](bool* failed) { return database_.fetchFiles(failed); }, "file");
    // A row a clear on its way takes is gone: the file is copied afresh, unstarred and untagged.
    std::erase_if(rows, [this](const ClipboardItem& r) {
        return queued_.find(r.id) || queued_.clearTakes(r);
    });
    for (const auto& [id, row] : queued_.rows())
        if (!row.removed && row.listed.kind == ItemKind::file && row.listed.filePath)
            rows.push_back(row.listed);
    std::unordered_set<Uuid> stored;
    auto records = buildRecords(fileURLs, std::move(rows), clock_.now(), stored);
    std::vector<ClipboardItem> fresh;
    std::vector<ClipboardItem> moved;
    for (auto& record : records) {
        renewal.applyTo(record);
        (stored.contains(record.id) ? moved : fresh).push_back(record);
    }
    queueFileRecords(std::move(fresh), std::move(moved));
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
    for (const auto& [id, row] : queued_.rows()) {
        batch->hidden.insert(id);
        if (!row.removed && row.listed.kind == ItemKind::file && row.listed.filePath)
            batch->queuedRows.push_back(row.listed);
    }
    // A clear on its way takes every stored row: none of them is known any more.
    batch->readOnly = readOnly_;
    if (queued_.clearsEverything())
        batch->built = true;
    readNextFileSlice(batch);
}

// The stored rows and the files' attributes are read in the background, on a connection of the
// batch's own; each slice is shown and queued on the main thread in a turn of its own.
void HistoryStore::readNextFileSlice(const std::shared_ptr<FileBatch>& batch) {
    std::weak_ptr<char> alive = lifetime_;
    Executor* executor = &executor_;
    const auto file = database_.openedFile();
    executor_.runInBackground(TaskPriority::utility, [this, alive, executor, batch, file,
                                                      pass = gate_.pass()] {
        if (batch->cancelled)
            return;
        if (!batch->built || batch->records.empty()) {
            std::vector<ClipboardItem> rows;
            if (!batch->built) {
                SQLiteHistoryDatabase reader(file.path);
                const auto read = [](SQLiteHistoryDatabase& from) {
                    return readAttempts::untilRead(
                        [&from](bool* failed) { return from.fetchFiles(failed); }, "file");
                };
                if (!reader.openReader(batch->readOnly, false, file.number))
                    rows = read(reader);
                // Another file at the history's path: the rows of the history open are read on
                // the store's connection.
                else if (!file.atItsPath() && !pass.enter([&] { rows = read(database_); }))
                    return;
                reader.close();
                std::erase_if(rows,
                              [&](const ClipboardItem& r) { return batch->hidden.contains(r.id); });
            }
            rows.insert(rows.end(), batch->queuedRows.begin(), batch->queuedRows.end());
            batch->records = buildRecords(batch->paths, std::move(rows), batch->now, batch->stored);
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
        executor->postMain(
            [this, alive, batch, slice = std::move(slice), last, fileCount = end]() mutable {
                if (alive.expired())
                    return;
                if (last)
                    batch->fileCount = fileCount;
                landFileSlice(batch, std::move(slice), last);
            });
    });
}

void HistoryStore::landFileSlice(const std::shared_ptr<FileBatch>& batch,
                                 std::vector<ClipboardItem> slice, bool last) {
    if (batch->cancelled)
        return; // cleared meanwhile: the rest of the copy is not recorded
    {
        const NotifyWhenDone notify(*this);
        // The rows the copy found stored, as they are now: starred or tagged since, or deleted
        // since (then the file is recorded as copied anew, under an id of its own).
        std::unordered_map<Uuid, ClipboardItem> now;
        std::vector<Uuid> unseen;
        for (const auto& record : slice) {
            if (!batch->stored.contains(record.id))
                continue;
            if (auto index = windowIndex(record.id))
                now.emplace(record.id, items.get()[*index]);
            else if (const auto* row = queued_.find(record.id)) {
                if (!row->removed)
                    now.emplace(record.id, row->listed);
            } else
                unseen.push_back(record.id);
        }
        if (!unseen.empty() && !queued_.clearsEverything()) {
            if (queued_.hasClears()) {
                // A clear on its way may take a row the file still holds (the copy may have read
                // it before the clear was queued): judged by the whole row, as every read is.
                for (const auto& id : unseen)
                    if (auto state = shownState(id))
                        now.emplace(id, std::move(*state));
            } else {
                for (auto& state : database_.storedStates(unseen))
                    now.emplace(state.id, std::move(state));
            }
        }
        std::vector<ClipboardItem> fresh;
        std::vector<ClipboardItem> moved;
        for (auto& record : slice) {
            const Date date = record.createdAt;
            const auto found = now.find(record.id);
            const bool stored = batch->stored.contains(record.id) && found != now.end();
            if (stored) {
                record.isFavorite = found->second.isFavorite;
                record.folderID = found->second.folderID;
            } else if (batch->stored.contains(record.id)) {
                record = fileRows::newRecord(*record.filePath);
                record.createdAt = date;
            }
            batch->renewal.applyTo(record);
            (stored ? moved : fresh).push_back(record);
        }
        queueFileRecords(std::move(fresh), std::move(moved));
        batch->queuedFiles += slice.size();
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
        return;
    }
    executor_.postMain([this, alive = std::weak_ptr<char>(lifetime_), batch] {
        if (!alive.expired() && !batch->cancelled)
            readNextFileSlice(batch);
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
        return true;
    });
    if (!fileBatches_.empty() && frontGoes)
        startFileBatch(fileBatches_.front());
}

void HistoryStore::noteUnfinishedCopies() {
    if (fileBatches_.empty())
        return;
    for (const auto& batch : fileBatches_)
        batch->cancelled = true;
    UnfinishedCopy cut;
    const auto path = UnfinishedCopy::pathBeside(writerDatabase_.fileURL());
    if (const auto earlier = UnfinishedCopy::read(path))
        cut.changes = earlier->changes;
    for (const auto& batch : fileBatches_) {
        cut.files += batch->fileCount;
        cut.saved += std::min(batch->queuedFiles, batch->fileCount);
    }
    fileBatches_.clear();
    Log::error("Store", "The program ends before a copy of " + std::to_string(cut.files) +
                            " files is saved whole: " + std::to_string(cut.saved) +
                            " of them are saved, " + std::to_string(cut.files - cut.saved) +
                            " are not");
    if (!cut.write(path))
        Log::error("Store", "Cannot note the unfinished copy for the next start");
}

void HistoryStore::noteCopyNotRead() {
    const auto path = UnfinishedCopy::pathBeside(writerDatabase_.fileURL());
    UnfinishedCopy note = UnfinishedCopy::read(path).value_or(UnfinishedCopy{});
    ++note.changes;
    Log::error("Store", "The program ends before a copy under way is read: it is not saved");
    if (!note.write(path))
        Log::error("Store", "Cannot note the copy not saved for the next start");
}

void HistoryStore::tellOfUnfinishedCopy() {
    const auto path = UnfinishedCopy::pathBeside(writerDatabase_.fileURL());
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    if (const auto copy = UnfinishedCopy::read(path)) {
        if (copy->files > 0) {
            auto notice = StorageNotice::copyCutShortOf(copy->files, copy->saved);
            Log::error("Store", notice.text());
            notify(std::move(notice));
        }
        if (copy->changes > 0) {
            auto notice = StorageNotice::changesUnsavedOf(copy->changes);
            Log::error("Store", notice.text());
            notify(std::move(notice));
        }
        if (copy->lost > 0) {
            auto notice = StorageNotice::changesLostOf(copy->lost);
            Log::error("Store", notice.text());
            notify(std::move(notice));
        }
    }
    std::filesystem::remove(path, error);
}

std::size_t HistoryStore::filesToRecord() const {
    std::size_t waiting = 0;
    for (const auto& batch : fileBatches_)
        waiting += batch->fileCount - std::min(batch->queuedFiles, batch->fileCount);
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
