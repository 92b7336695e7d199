// What the store does when the history file does not take a write: the record's whole state is
// kept in memory, the user is told once per kind of failure, and it is written again later.
#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/store/OpenFailure.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

namespace tandle {

namespace {

// Sets on `to` the `fields` of `from`.
void takeFields(ClipboardItem& to, const ClipboardItem& from, ItemFields fields) {
    if (fields & itemField::createdAt)
        to.createdAt = from.createdAt;
    if (fields & itemField::source) {
        to.sourceBundleID = from.sourceBundleID;
        to.sourceAppName = from.sourceAppName;
    }
    if (fields & itemField::favorite)
        to.isFavorite = from.isFavorite;
    if (fields & itemField::folder)
        to.folderID = from.folderID;
    if (fields & itemField::text) {
        to.text = from.text;
        to.isTextTruncated = from.isTextTruncated;
    }
    if (fields & itemField::ocrText)
        to.ocrText = from.ocrText;
    if (fields & itemField::originalPath)
        to.originalPath = from.originalPath;
    if (fields & itemField::imagePixelSize)
        to.imagePixelSize = from.imagePixelSize;
}

} // namespace

void HistoryStore::setStorageNoticeHandler(std::function<void(const StorageNotice&)> handler) {
    noticeHandler_ = std::move(handler);
    if (!noticeHandler_)
        return;
    auto held = std::move(heldNotices_);
    heldNotices_.clear();
    for (const auto& notice : held)
        noticeHandler_(notice);
}

void HistoryStore::notify(StorageNotice notice) {
    if (noticeHandler_)
        noticeHandler_(notice);
    else
        heldNotices_.push_back(std::move(notice));
}

void HistoryStore::noteWriteFailure() {
    // Writes held behind a large copy are not refused: they are written as it lands, and what
    // the file refuses then is told then.
    if (!largeCopies_.empty())
        return;
    auto fault = database_.lastFault().value_or(StorageFault{});
    // Opened read-only, every write fails for that, whatever SQLite names: told at the opening.
    if (database_.openedReadOnly())
        fault.kind = StorageFaultKind::readOnly;
    if (!pending_.empty())
        scheduleRetry();
    if (reportedFault_ == fault.kind)
        return;
    reportedFault_ = fault.kind;
    StorageNotice notice;
    notice.kind = StorageNotice::Kind::cannotSave;
    notice.fault = std::move(fault);
    notify(std::move(notice));
}

void HistoryStore::scheduleRetry() {
    if (retryScheduled_)
        return;
    retryScheduled_ = true;
    executor_.postMainAfter(retryIntervalSeconds, [this, alive = std::weak_ptr<char>(lifetime_)] {
        if (alive.expired())
            return;
        retryScheduled_ = false;
        database_.setBusyTimeout(std::min(busyTimeout_, retryBusyTimeoutMilliseconds));
        retryPendingWrites();
        database_.setBusyTimeout(busyTimeout_);
    });
}

bool HistoryStore::retryPendingWrites() {
    // A folder that takes files again first gets the history reopened for writing.
    reopenForWriting();
    startHeldImageWrite();
    return writePendingRows() && pendingImages_.empty();
}

bool HistoryStore::writePendingRows() {
    if (pending_.empty())
        return true;
    // They would wait for the lock of the copy being written: written as it lands.
    if (largeCopies_.running())
        return false;
    const bool refused = reportedFault_.has_value();
    PendingWrites left;
    std::vector<ClipboardItem> whole;
    for (const auto& record : pending_.records())
        if (!pending_.changedFields(record.id))
            whole.push_back(record);
    if (!database_.insertBatch(whole))
        for (auto& record : whole)
            left.putRecord(std::move(record));
    for (const auto& record : pending_.records())
        if (const auto fields = pending_.changedFields(record.id))
            writeChange(record, *fields, left);
    for (const auto& id : pending_.removals())
        if (!database_.deleteItem(id))
            left.removeRecord(id, true);
    for (const auto& tag : pending_.tags())
        if (!database_.insertFolder(tag))
            left.putTag(tag);
    for (const auto& id : pending_.tagRemovals())
        if (!database_.deleteFolder(id))
            left.removeTag(id);
    const std::size_t written = pending_.size() - left.size();
    pending_ = std::move(left);
    if (!pending_.empty()) {
        noteWriteFailure();
        return false;
    }
    if (refused)
        Log::info("Store",
                  "History is saved again (" + std::to_string(written) + " changes written)");
    reportedFault_.reset();
    return true;
}

void HistoryStore::storeRecord(const ClipboardItem& record) {
    // A large text fills the log with its pages: they are copied into the history file from a
    // connection apart, in the background, not inside its commit while the main thread, and a
    // copy made meanwhile, wait for it.
    const bool large =
        record.text && record.text->size() >= static_cast<std::size_t>(largeTextBytes);
    if (large)
        database_.setCheckpointsApart(true);
    const bool stored = !writesWait() && database_.insert(record);
    if (large)
        checkpointApartInBackground();
    if (stored)
        return;
    pending_.putRecord(record);
    noteWriteFailure();
}

void HistoryStore::checkpointApartInBackground() {
    ++checkpointsApart_;
    executor_.runInBackground(
        TaskPriority::utility,
        [this, &executor = executor_, pass = gate_.pass(), alive = std::weak_ptr<char>(lifetime_)] {
            pass.enter([this] { database_.checkpointApart(); });
            executor.postMain([this, alive] {
                if (alive.expired() || --checkpointsApart_ > 0)
                    return;
                // A copy of files copies its own log apart until its end.
                if (fileBatches_.empty())
                    database_.setCheckpointsApart(false);
            });
        });
}

void HistoryStore::writeChange(const ClipboardItem& record, ItemFields fields,
                               PendingWrites& left) {
    using Promotion = SQLiteHistoryDatabase::Promotion;
    switch (database_.updateFields(record, fields)) {
    case Promotion::moved:
        return;
    case Promotion::failed:
        left.putChange(record, fields);
        return;
    case Promotion::absent:
        break;
    }
    // The row went meanwhile (a delete the file holds): a star, tag or edit of it goes with it;
    // a copy of the same thing made since is a copy afresh.
    // (An image's file may have gone with its row: its copy is not made again from the row.)
    if ((fields & itemField::createdAt) == 0 || record.kind == ItemKind::image)
        return;
    // Held as a page lists it, the text went with the row: its beginning is no copy of it.
    if (record.isTextTruncated) {
        Log::error("Store", "A copy of a long text was deleted from the history file before its "
                            "new time could be saved");
        return;
    }
    ClipboardItem fresh = record;
    fresh.isFavorite = false;
    fresh.folderID.reset();
    if (auto index = windowIndex(fresh.id))
        items.mutate([i = *index](auto& list) {
            list[i].isFavorite = false;
            list[i].folderID.reset();
        });
    if (!database_.insert(fresh))
        left.putRecord(std::move(fresh));
}

bool HistoryStore::writeItem(const Uuid& id, const std::function<bool()>& write,
                             const std::function<void(ClipboardItem&)>& change, ItemFields fields) {
    if (auto* copy = largeCopies_.find(id)) {
        change(copy->listed); // written once the copy has landed
        copy->changed |= fields;
        return false;
    }
    if (auto* held = pending_.record(id)) {
        change(*held);
        pending_.markChanged(id, fields);
        return false;
    }
    if (auto* image = pendingImages_.record(id)) {
        change(*image); // its row is written with its file
        return false;
    }
    if (!writesWait() && write())
        return true;
    holdChange(id, change, fields);
    noteWriteFailure();
    return false;
}

void HistoryStore::holdChange(const Uuid& id, const std::function<void(ClipboardItem&)>& change,
                              ItemFields fields) {
    if (auto* copy = largeCopies_.find(id)) {
        change(copy->listed);
        copy->changed |= fields;
        return;
    }
    if (auto* held = pending_.record(id)) {
        change(*held);
        pending_.markChanged(id, fields);
        return;
    }
    // Only the changed fields are written back: the rest of the row is kept as a page lists
    // it, so a star of a 50 MB text neither reads nor holds the text. A row the file no longer
    // gives is kept from an uncut window copy.
    auto row = database_.fetchListed(id);
    if (!row) {
        if (auto index = windowIndex(id); index && !items.get()[*index].isTextTruncated)
            row = items.get()[*index];
    }
    if (row) {
        change(*row);
        pending_.putChange(std::move(*row), fields);
    }
}

void HistoryStore::deleteRow(const Uuid& id) {
    textWrites_.remove(id);
    if (pendingImages_.remove(id))
        return; // neither its file nor its row was ever written
    switch (largeCopies_.remove(id)) {
    case LargeCopies::Removal::waiting:
        return; // never written
    case LargeCopies::Removal::running:
        // The row may land yet: its deletion is held, and written after it.
        pending_.removeRecord(id, true);
        return;
    case LargeCopies::Removal::none:
        break;
    }
    pending_.removeRecord(id, false);
    if (!writesWait() && database_.deleteItem(id))
        return;
    pending_.removeRecord(id, true);
    noteWriteFailure();
}

void HistoryStore::storeTag(const CustomTag& tag, const std::function<bool()>& write) {
    if (!writesWait() && write())
        return;
    pending_.putTag(tag);
    noteWriteFailure();
}

void HistoryStore::mergePending(std::vector<ClipboardItem>& page) const {
    for (auto& listed : page)
        if (const auto writing = textWrites_.text(listed.id))
            listed = itemRow::pageCopy(std::move(listed), *writing);
    if (pending_.empty() && pendingImages_.empty() && largeCopies_.empty())
        return;
    std::erase_if(page, [this](const ClipboardItem& i) {
        return pending_.isRemoved(i.id) || largeCopies_.find(i.id) ||
               pending_.findRecord([&i](const ClipboardItem& r) { return r.id == i.id; }) !=
                   nullptr;
    });
    for (const auto& record : pending_.records())
        page.push_back(itemRow::pageCopy(record));
    for (const auto& entry : pendingImages_.entries())
        page.push_back(entry.record);
    for (const auto& copy : largeCopies_.copies()) {
        const auto edit = textWrites_.text(copy.listed.id);
        page.push_back(edit ? itemRow::pageCopy(copy.listed, *edit) : copy.listed);
    }
    std::sort(page.begin(), page.end(), [](const ClipboardItem& a, const ClipboardItem& b) {
        if (a.createdAt.secondsSince1970 != b.createdAt.secondsSince1970)
            return a.createdAt.secondsSince1970 > b.createdAt.secondsSince1970;
        return b.id < a.id;
    });
}

void HistoryStore::close() {
    saveWhatWaits();
    database_.close();
}

void HistoryStore::scheduleStartUpUpkeep() {
    executor_.postMain([this, alive = std::weak_ptr<char>(lifetime_)] {
        if (alive.expired())
            return;
        removeUnnamedImageFiles();
        checkIntegrityInBackground();
        buildSearchIndexInBackground();
    });
}

void HistoryStore::buildSearchIndexInBackground() {
    if (!database_.searchIndexBuildOwed())
        return;
    auto build = database_.startSearchIndexBuild();
    executor_.runInBackground(TaskPriority::background, [this, &executor = executor_, build,
                                                         alive = std::weak_ptr<char>(lifetime_)] {
        const bool complete = build->run();
        executor.postMain([this, alive, build, complete] {
            if (alive.expired())
                return;
            database_.searchIndexBuilt(build, complete);
            // An index the check after the build found wrong was made anew: built at once,
            // not at the next search. A failed build waits for that search.
            if (complete)
                buildSearchIndexInBackground();
        });
    });
}

void HistoryStore::checkIntegrityInBackground() {
    if (database_.integrityCheckOwed())
        runIntegrityCheck();
}

void HistoryStore::runIntegrityCheck() {
    if (integrityCheckRunning_)
        return;
    integrityCheckRunning_ = true;
    auto check = database_.startIntegrityCheck();
    executor_.runInBackground(TaskPriority::background, [this, &executor = executor_, check,
                                                         alive = std::weak_ptr<char>(lifetime_)] {
        const auto result = check->run();
        executor.postMain([this, alive, result] {
            if (!alive.expired())
                integrityChecked(result);
        });
    });
}

void HistoryStore::integrityChecked(IntegrityResult result) {
    integrityCheckRunning_ = false;
    database_.recordIntegrity(result);
    if (result != IntegrityResult::damaged)
        return;
    // Writing on into a damaged file could spread the damage: the opening, now told of it,
    // checks the file, sets it aside and starts a new history with what it could read. What the
    // session holds goes into the new file too: the list as shown, and what waits to be written.
    const std::vector<ClipboardItem> shown = items.get();
    openHistoryFile("History cannot be opened again: ", &shown);
    if (!pending_.empty())
        writePendingRows();
    load();
    buildSearchIndexInBackground();
}

std::int64_t HistoryStore::keepSessionRecords(const std::vector<ClipboardItem>& shown) {
    std::vector<Uuid> ids;
    for (const auto& record : shown)
        ids.push_back(record.id);
    for (const auto& record : pending_.records())
        ids.push_back(record.id);
    std::unordered_set<Uuid> saved;
    for (const auto& state : database_.storedStates(ids))
        saved.insert(state.id);
    // A change kept for a row the salvage could not read stands for the whole row now.
    std::vector<ClipboardItem> lost;
    for (const auto& record : pending_.records())
        if (pending_.changedFields(record.id) && !saved.contains(record.id))
            lost.push_back(record);
    for (auto& record : lost)
        pending_.putRecord(std::move(record));
    std::vector<ClipboardItem> missing;
    std::size_t cut = 0;
    for (const auto& record : shown) {
        if (saved.contains(record.id) || pending_.record(record.id) ||
            pendingImages_.record(record.id))
            continue;
        // The list holds a long text's first 500 characters only: that much is kept of it.
        cut += record.isTextTruncated ? 1 : 0;
        missing.push_back(record);
    }
    if (missing.empty())
        return 0;
    if (!database_.insertBatch(missing)) {
        for (auto& record : missing)
            pending_.putRecord(std::move(record));
        noteWriteFailure();
        return 0;
    }
    Log::error("Store", std::to_string(missing.size()) +
                            " items the damaged file no longer gave were saved from the list" +
                            (cut > 0 ? " (" + std::to_string(cut) +
                                           " long texts only in their first 500 characters)"
                                     : std::string()));
    return static_cast<std::int64_t>(missing.size());
}

void HistoryStore::reconcileHeld() {
    // What was held while the file could only be read, set against the file as it is now (its
    // log included): a copy the log held already is one row, moved up, not a second one; a
    // change of a row the log deleted goes with the row, unless it was a copy of it again.
    std::vector<ClipboardItem> fresh;
    std::vector<Uuid> changed;
    for (const auto& record : pending_.records()) {
        if (pending_.changedFields(record.id))
            changed.push_back(record.id);
        else if ((record.kind == ItemKind::text && record.text) ||
                 (record.kind == ItemKind::file && record.filePath))
            fresh.push_back(record);
    }
    std::unordered_set<Uuid> present;
    for (const auto& state : database_.storedStates(changed))
        present.insert(state.id);
    for (const auto& id : changed) {
        auto* record = pending_.record(id);
        const ItemFields fields = *pending_.changedFields(id);
        if (present.contains(id)) {
            // Shown as the file holds it now, with what the kept change sets.
            if (auto current = database_.fetchListed(id)) {
                takeFields(*current, *record, fields);
                pending_.putChange(std::move(*current), fields);
            }
            continue;
        }
        const bool copied = (fields & itemField::createdAt) != 0;
        if (!copied || record->kind == ItemKind::image) {
            pending_.removeRecord(id, false);
            continue;
        }
        ClipboardItem copy = *record;
        copy.isFavorite = false;
        copy.folderID.reset();
        pending_.putRecord(std::move(copy));
    }
    for (const auto& record : fresh) {
        auto stored = record.kind == ItemKind::text ? database_.fetchText(*record.text)
                                                    : database_.fetchFile(*record.filePath);
        if (!stored || stored->id == record.id)
            continue;
        ClipboardItem merged = *stored;
        if (const auto* held = pending_.record(stored->id))
            merged = *held;
        ItemFields fields = itemField::promotion;
        merged.createdAt = std::max(merged.createdAt, record.createdAt);
        merged.sourceBundleID = record.sourceBundleID;
        merged.sourceAppName = record.sourceAppName;
        if (record.isFavorite && !merged.isFavorite) {
            merged.isFavorite = true;
            fields |= itemField::favorite;
        }
        if (record.folderID && !merged.folderID) {
            merged.folderID = record.folderID;
            fields |= itemField::folder;
        }
        pending_.removeRecord(record.id, false);
        pending_.putChange(std::move(merged), fields);
        Log::info("Store", "A copy kept while the history was read-only is one it held already");
    }
}

void HistoryStore::reopenForWriting() {
    if (!database_.openedReadOnly() || (pending_.empty() && pendingImages_.empty()) ||
        !database_.folderIsWritable())
        return;
    Log::info("Store", "The history's folder can be written again; opening it for writing");
    openHistoryFile("History cannot be opened for writing: ");
    if (database_.openedReadOnly())
        return;
    reconcileHeld();
    // The read-only opening could not read the log beside the file: its changes show now.
    load();
    scheduleStartUpUpkeep();
}

void HistoryStore::openHistoryFile(const std::string& failure,
                                   const std::vector<ClipboardItem>* shown) {
    if (auto error = database_.open()) {
        Log::error("Store", failure + error->description);
        // An unusable file that could not be moved aside has a notice of its own, below.
        if (!database_.recovery()) {
            const auto notice = StorageNotice::openFailed(
                root_.string(), openFailureReason(root_, *error, database_.folderIsWritable()));
            Log::error("Store", notice.text());
            notify(notice);
            // Said once, here: without an open file every write fails as "other", and telling
            // that at each copy would only say it again, with less.
            reportedFault_ = StorageFaultKind::other;
        }
    }
    if (database_.openedReadOnly()) {
        // Opened as it stands, the file shows nothing of a log a killed run left beside it.
        std::error_code noLog;
        const bool unshownChanges =
            std::filesystem::file_size(database_.fileURL().string() + "-wal", noLog) > 0 && !noLog;
        notify(StorageNotice::readOnlyFolder(root_.string(), unshownChanges));
        // Said once, here: each refused write after it would only say it again.
        reportedFault_ = StorageFaultKind::readOnly;
    }
    if (const auto& recovery = database_.recovery()) {
        HistoryRecovery told = *recovery;
        if (shown && told.problem == HistoryFileProblem::damaged && told.setAsidePath)
            told.savedItems += keepSessionRecords(*shown);
        notify(StorageNotice::movedAsideFrom(root_.string(), std::move(told)));
    }
}

std::size_t HistoryStore::removeUnnamedImageFiles() {
    // An import on its way has written its file before its row exists.
    if (imageImportTask_ && !imageImportTask_->isFinished())
        return 0;
    std::unordered_set<std::string> pending;
    for (const auto& record : pending_.records())
        if (record.imageFilename)
            pending.insert(*record.imageFilename);
    // A held image's file may be written in the background before its row exists.
    for (const auto& entry : pendingImages_.entries())
        if (entry.record.imageFilename)
            pending.insert(*entry.record.imageFilename);
    // A file is normally named after its row's id: that row is found by its key. Only files
    // not accounted for so (rare: a write cut short) make it read every row.
    std::vector<std::filesystem::path> unaccounted;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(imagesDirectory(), error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(error) || pending.contains(name))
            continue;
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".png" && database_.rowNamesImageFile(stem, name))
            continue;
        unaccounted.push_back(entry.path());
    }
    if (unaccounted.empty())
        return 0;
    auto named = database_.allImageFilenames();
    if (!named)
        return 0; // without the rows, no file can be judged
    std::unordered_set<std::string> keep(named->begin(), named->end());
    std::size_t removed = 0;
    for (const auto& path : unaccounted)
        if (!keep.contains(path.filename().string()) && std::filesystem::remove(path, error))
            ++removed;
    if (removed > 0)
        Log::info("Store", "Removed " + std::to_string(removed) + " image files no item names");
    return removed;
}

} // namespace tandle
