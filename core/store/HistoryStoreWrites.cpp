// The store's changes queued for the history's one writer. Each change is made in memory first
// (the window, and the queued rows that answer for it in every read), then queued; the writer
// writes it on its own thread and it lands here, on the main queue.
#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/storage/StoredTextReader.h"
#include "core/store/FileRows.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tandle {

namespace {

using Outcome = HistoryWriter::Outcome;

Outcome faultOf(const SQLiteHistoryDatabase& database) {
    return database.lastFault().value_or(StorageFault{});
}

StorageFault imageFault(int systemErrno) {
    StorageFault fault;
    fault.code = systemErrno;
    fault.message = std::system_category().message(systemErrno);
    fault.kind = systemErrno == ENOSPC || systemErrno == EDQUOT ? StorageFaultKind::diskFull
                                                                : StorageFaultKind::readOnly;
    fault.imageFile = true;
    return fault;
}

// A value that holds the file for about a second as it is written (tens of milliseconds a
// megabyte): the writer lets lighter changes go first.
constexpr std::size_t heavyBytes = 4 * 1024 * 1024;

void removeFile(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// A new copy again, for a row another program deleted from the file before its new time was
// written: only when the whole of it is at hand.
std::optional<ClipboardItem> copyAfresh(const ClipboardItem& values, ItemFields fields,
                                        const std::shared_ptr<const std::string>& text) {
    if ((fields & itemField::createdAt) == 0 || values.kind == ItemKind::image)
        return std::nullopt;
    ClipboardItem fresh = values;
    if (values.isTextTruncated) {
        if (!text)
            return std::nullopt;
        fresh.text = *text;
        fresh.isTextTruncated = false;
    }
    fresh.isFavorite = false;
    fresh.folderID.reset();
    return fresh;
}

std::string droppedCopiesLogText(std::size_t dropped) {
    return std::to_string(dropped) +
           (dropped == 1 ? " copy waiting to be saved was dropped"
                         : " copies waiting to be saved were dropped") +
           ": the copies waiting went beyond the memory kept for them";
}

} // namespace

void HistoryStore::wireWriter() {
    const std::weak_ptr<char> alive = lifetime_;
    writer_->setOnRefused([this, alive](const StorageFault& fault, HistoryWriter::ChangeId change) {
        if (!alive.expired())
            refused(fault, change);
    });
    writer_->setOnGivenUp([this, alive](const StorageFault& fault, HistoryWriter::ChangeId change) {
        if (!alive.expired())
            givenUp(fault, change);
    });
    writer_->setOnSavedAgain([this, alive] {
        // Told as not saved: a reopening for writing has forgotten the fault it was told for,
        // but not that the user was told.
        if (alive.expired() || !notSaving.get())
            return;
        Log::notice("Store", "History is saved again");
        reportedFault_.reset();
        notSaving.set(false);
        notify(StorageNotice::savedAgainNotice());
    });
    writer_->setOnOutsideChange([this, alive] {
        if (alive.expired())
            return;
        // Another program changed the file: the window is read anew, the filtered list at the
        // next draw (filteredIsStale), and a text shown is read again (outsideVersion moved).
        if (fileVersion().outsideChangeSince(windowVersion_)) {
            const NotifyWhenDone notify(*this);
            loadNewestPage();
        }
        changed.emit();
    });
    writer_->setOnFileReplaced([this, alive] {
        // A history waiting for room to be kept is tried again on its own timer.
        if (alive.expired() || keepRetryDue_)
            return;
        // What the session wrote lives only in the file the writer has open: its reopening
        // copies it to the path, sets the other file aside and tells where.
        reopenByWriter("History cannot be opened again: ", items.get());
    });
    writer_->setOnIndexSettled([this, alive](bool trusted) {
        if (!alive.expired())
            database_.setSearchIndexTrusted(trusted);
    });
}

std::optional<ClipboardItem> HistoryStore::shownState(const Uuid& id) {
    if (auto index = windowIndex(id))
        return items.get()[*index];
    if (const auto* row = queued_.find(id))
        return row->removed ? std::nullopt : std::optional(row->listed);
    auto stored = database_.fetchListed(id);
    if (stored && queued_.clearTakes(*stored))
        return std::nullopt; // a clear on its way takes it
    return stored;
}

void HistoryStore::queueRecord(ClipboardItem record, std::shared_ptr<const ImageData> heldImage) {
    ClipboardItem listed;
    if (record.text && !record.isTextTruncated) {
        auto text = std::move(record.text);
        listed = itemRow::pageCopy(record, *text);
        record.text = std::move(text);
    } else {
        listed = record;
    }
    auto whole = std::make_shared<const ClipboardItem>(std::move(record));
    HistoryWriter::Change change;
    change.keys = {whole->id};
    // Its tag too, so that a deletion of the tag queued later waits for it (else the row could
    // be written with a tag deleted before it).
    if (whole->folderID)
        change.keys.push_back(*whole->folderID);
    change.heavy = (whole->text && whole->text->size() >= heavyBytes) ||
                   (heldImage && heldImage->size() >= heavyBytes);
    change.write = [whole, heldImage,
                    images = imagesDirectory()](SQLiteHistoryDatabase& database) -> Outcome {
        if (heldImage && whole->imageFilename) {
            int systemErrno = 0;
            if (!imageFiles::write(images / *whole->imageFilename, *heldImage, &systemErrno))
                return imageFault(systemErrno);
        }
        if (database.insert(*whole))
            return std::nullopt;
        return faultOf(database);
    };
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_), id = whole->id](auto change) {
        if (!alive.expired())
            landed(id, change);
    };
    const auto changeId = writer_->queue(std::move(change));
    auto& row = queued_.note(whole->id, changeId, listed);
    row.fresh = true;
    row.removed = false;
    row.image = std::move(heldImage);
    // The listed text is cut: the complete one is the record's, held once.
    row.text = listed.isTextTruncated && whole->text
                   ? std::shared_ptr<const std::string>(whole, &*whole->text)
                   : nullptr;
}

void HistoryStore::queueFields(const ClipboardItem& state, ItemFields fields,
                               std::shared_ptr<const std::string> wholeText) {
    if (fields == 0)
        return;
    auto* row = queued_.find(state.id);
    // The complete text the file does not hold yet stays with the row (an edit, a copy on its
    // way), whatever field changes now.
    if (!wholeText && row && row->text && (fields & itemField::text) == 0)
        wholeText = row->text;
    const bool fresh = row && row->fresh;
    HistoryWriter::Change change;
    change.keys = {state.id};
    change.heavy = (fields & itemField::text) && wholeText && wholeText->size() >= heavyBytes;
    if (state.folderID && (fields & itemField::folder))
        change.keys.push_back(*state.folderID);
    change.write = [values = state, fields,
                    text = wholeText](SQLiteHistoryDatabase& database) -> Outcome {
        if (fields & itemField::text) {
            const std::string& whole = text ? *text : values.text.value_or(std::string());
            // Compared a piece at a time on a connection of its own: an unchanged text (a case
            // change of an ASCII text keeps its size) is not written at all.
            const bool same = whole.size() >= static_cast<std::size_t>(largeTextBytes) &&
                              storedTextIsApart(database.openedFile(), values.id, whole) == true;
            if (!same && !database.updateText(values.id, whole))
                return faultOf(database);
        }
        const ItemFields rest = fields & ~itemField::text;
        if (rest == 0)
            return std::nullopt;
        switch (database.updateFields(values, rest)) {
        case SQLiteHistoryDatabase::Promotion::moved:
            return std::nullopt;
        case SQLiteHistoryDatabase::Promotion::failed:
            return faultOf(database);
        case SQLiteHistoryDatabase::Promotion::absent:
            break;
        }
        // Another program deleted the row: a copy of it made since is a copy afresh.
        if (const auto fresh = copyAfresh(values, fields, text); fresh && !database.insert(*fresh))
            return faultOf(database);
        return std::nullopt;
    };
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_), id = state.id](auto change) {
        if (!alive.expired())
            landed(id, change);
    };
    const auto changeId = writer_->queue(std::move(change));
    auto& noted = queued_.note(state.id, changeId, itemRow::pageCopy(state));
    noted.fresh = fresh;
    noted.removed = false;
    noted.fields |= fields;
    noted.text = noted.listed.isTextTruncated ? wholeText : nullptr;
}

bool HistoryStore::takeBackOwn(HistoryWriter::ChangeId change) {
    // A change that writes other rows too is theirs as well: it stays, and this row with it.
    return !manyRowChanges_.contains(change) && writer_->takeBack(change);
}

bool HistoryStore::takeBackFresh(const Uuid& id) {
    auto* row = queued_.find(id);
    if (!row || !row->fresh || row->changes.empty())
        return false;
    // A change that writes other rows too would write this one anew: the row is not forgotten
    // while one still names it.
    if (std::any_of(row->changes.begin(), row->changes.end(),
                    [this](auto change) { return manyRowChanges_.contains(change); }))
        return false;
    // The first change writes the row, and a later one (a copy again) writes it anew when it
    // finds it absent: all go at once or none, or the writer could begin a later one after the
    // first was taken back.
    if (!writer_->takeBack(row->changes))
        return false;
    queued_.erase(id);
    return true;
}

// By value: the record may be a queued row's own, which taking back its insert erases.
void HistoryStore::queueDelete(ClipboardItem record) {
    const auto* row = queued_.find(record.id);
    const auto image = record.imageFilename
                           ? std::optional(imagesDirectory() / *record.imageFilename)
                           : std::nullopt;
    if (row && row->removed)
        return;
    if (takeBackFresh(record.id)) {
        // Never written: its file, written before its row, goes now.
        if (image && imageFiles::isPlainFileName(*record.imageFilename))
            removeFile(*image);
        return;
    }
    // What is queued for the row and not begun goes with it: a change the file refuses (a large
    // edit on a full disk) must not keep the delete waiting.
    if (auto* queued = queued_.find(record.id))
        std::erase_if(queued->changes, [this](auto change) { return takeBackOwn(change); });
    HistoryWriter::Change change;
    change.keys = {record.id};
    const bool plainName =
        record.imageFilename && imageFiles::isPlainFileName(*record.imageFilename);
    change.write = [id = record.id, image = plainName ? image : std::nullopt](
                       SQLiteHistoryDatabase& database) -> Outcome {
        if (!database.deleteItem(id))
            return faultOf(database);
        // Only once the row is gone: a row left without its file would show an image that can
        // never be copied.
        if (image)
            removeFile(*image);
        return std::nullopt;
    };
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_), id = record.id](auto change) {
        if (!alive.expired())
            landed(id, change);
    };
    const auto changeId = writer_->queue(std::move(change));
    auto& noted = queued_.note(record.id, changeId, itemRow::pageCopy(record));
    noted.removed = true;
    noted.text.reset();
    noted.image.reset();
}

void HistoryStore::queueTag(const CustomTag& tag) {
    HistoryWriter::Change change;
    change.keys = {tag.id};
    change.write = [tag](SQLiteHistoryDatabase& database) -> Outcome {
        if (database.insertFolder(tag))
            return std::nullopt;
        return faultOf(database);
    };
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_), id = tag.id](auto change) {
        if (alive.expired())
            return;
        queued_.tagLanded(id, change);
    };
    queued_.noteTag(tag.id, writer_->queue(std::move(change)), tag);
}

void HistoryStore::queueTagDeletion(const Uuid& tagID, std::vector<ClipboardItem> untagged) {
    HistoryWriter::Change change;
    change.keys = {tagID};
    change.write = [tagID](SQLiteHistoryDatabase& database) -> Outcome {
        if (database.deleteFolder(tagID))
            return std::nullopt;
        return faultOf(database);
    };
    std::vector<Uuid> ids;
    for (const auto& row : untagged)
        ids.push_back(row.id);
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_), tagID, ids](auto change) {
        if (alive.expired())
            return;
        manyRowChanges_.erase(change);
        queued_.tagLanded(tagID, change);
        for (const auto& id : ids)
            queued_.landed(id, change);
    };
    const auto changeId = writer_->queue(std::move(change));
    // It writes every row that carries the tag: none takes it back for itself.
    manyRowChanges_.insert(changeId);
    queued_.noteTag(tagID, changeId, std::nullopt);
    for (const auto& row : untagged)
        queued_.note(row.id, changeId, row).fields |= itemField::folder;
}

void HistoryStore::queueItemsFolder(const std::vector<ClipboardItem>& states,
                                    const std::optional<Uuid>& tagID) {
    if (states.empty())
        return;
    std::vector<Uuid> ids;
    for (const auto& state : states)
        ids.push_back(state.id);
    HistoryWriter::Change change;
    change.keys = ids;
    if (tagID)
        change.keys.push_back(*tagID);
    change.write = [ids, tagID](SQLiteHistoryDatabase& database) -> Outcome {
        if (database.setItemsFolder(ids, tagID))
            return std::nullopt;
        return faultOf(database);
    };
    const auto changeId = queueRowsChange(std::move(change), ids);
    for (const auto& state : states) {
        const bool fresh = queued_.find(state.id) && queued_.find(state.id)->fresh;
        const auto text = queued_.find(state.id) ? queued_.find(state.id)->text : nullptr;
        auto& noted = queued_.note(state.id, changeId, itemRow::pageCopy(state));
        noted.fresh = fresh;
        noted.removed = false;
        noted.fields |= itemField::folder;
        noted.text = noted.listed.isTextTruncated ? text : nullptr;
    }
}

HistoryWriter::ChangeId HistoryStore::queueRowsChange(HistoryWriter::Change change,
                                                      std::vector<Uuid> ids) {
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_), ids](auto change) {
        if (alive.expired())
            return;
        manyRowChanges_.erase(change);
        for (const auto& id : ids)
            landed(id, change);
    };
    const bool many = ids.size() > 1;
    const auto changeId = writer_->queue(std::move(change));
    if (many)
        manyRowChanges_.insert(changeId);
    return changeId;
}

void HistoryStore::queueClear(const ClearSelection& selection) {
    std::vector<Uuid> spared;
    std::vector<Uuid> taken;
    std::vector<Uuid> ids;
    for (const auto& [id, row] : queued_.rows())
        ids.push_back(id);
    for (const auto& id : ids) {
        auto* row = queued_.find(id);
        if (!row || row->removed)
            continue; // its deletion is on its way already
        if (!selection.takes(row->listed)) {
            spared.push_back(id);
            continue;
        }
        const auto image = row->listed.imageFilename;
        if (takeBackFresh(id)) {
            if (image && imageFiles::isPlainFileName(*image))
                removeFile(imagesDirectory() / *image);
            continue;
        }
        // Its changes not begun are void (one written after the clear would bring the row back).
        auto& changes = row->changes;
        std::erase_if(changes, [this](auto change) { return takeBackOwn(change); });
        // One being written may yet be refused, and one that writes other rows too stays: the
        // clear may go before either while it waits for a retry, so the row is deleted after
        // it instead.
        if (!changes.empty()) {
            queueDelete(row->listed);
            continue;
        }
        // Nothing of it left to write: the clear deletes the row the file holds.
        row->removed = true;
        row->text.reset();
        row->image.reset();
        taken.push_back(id);
    }
    HistoryWriter::Change change;
    change.barrier = true;
    change.write = [selection, spared, taken,
                    images = imagesDirectory()](SQLiteHistoryDatabase& database) -> Outcome {
        const auto names = database.clearRows(selection, spared, taken);
        if (!names)
            return faultOf(database);
        for (const auto& name : *names)
            if (imageFiles::isPlainFileName(name))
                removeFile(images / name);
        return std::nullopt;
    };
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_), taken,
                     outside = writer_->outsideVersion()](auto change) {
        if (alive.expired())
            return;
        queued_.clearLanded(change);
        for (const auto& id : taken)
            landed(id, change);
        // Until now every read left out the rows it takes, by their state in the file: a row
        // another program added once it was written too. When another program changed the file
        // meanwhile, what was read since is read again.
        if (writer_->outsideVersion() != outside)
            readAgainAfterClear();
    };
    const auto changeId = writer_->queue(std::move(change));
    queued_.noteClear(changeId, selection);
    for (const auto& id : taken)
        if (auto* row = queued_.find(id))
            row->changes.push_back(changeId);
}

void HistoryStore::queueFileRecords(std::vector<ClipboardItem> fresh,
                                    std::vector<ClipboardItem> moved) {
    if (fresh.empty() && moved.empty())
        return;
    HistoryWriter::Change change;
    for (const auto& record : fresh)
        change.keys.push_back(record.id);
    for (const auto& record : moved)
        change.keys.push_back(record.id);
    change.write = [fresh, moved](SQLiteHistoryDatabase& database) -> Outcome {
        // One transaction: a kill never leaves half of the copy in the file.
        if (!database.recordFiles(fresh, moved))
            return faultOf(database);
        // The files' devices are looked up here, on the writer's thread: a stat each, which on
        // a slow or remote file system would hold the main thread for a large copy.
        std::vector<std::pair<Uuid, std::int64_t>> devices;
        for (const auto& record : fresh)
            if (record.filePath)
                if (const auto device = fileRows::deviceOf(*record.filePath))
                    devices.emplace_back(record.id, *device);
        if (!devices.empty())
            database.recordFileDevices(devices);
        return std::nullopt;
    };
    std::vector<Uuid> ids = change.keys;
    const auto changeId = queueRowsChange(std::move(change), ids);
    for (const auto& record : fresh) {
        auto& row = queued_.note(record.id, changeId, itemRow::pageCopy(record));
        row.fresh = true;
        row.removed = false;
    }
    for (const auto& record : moved) {
        const bool wasFresh = queued_.find(record.id) && queued_.find(record.id)->fresh;
        auto& row = queued_.note(record.id, changeId, itemRow::pageCopy(record));
        row.fresh = wasFresh;
        row.removed = false;
        row.fields |= itemField::promotion;
    }
}

void HistoryStore::landed(const Uuid& id, HistoryWriter::ChangeId change) {
    queued_.landed(id, change);
}

void HistoryStore::readAgainAfterClear() {
    dropKeptCounts();
    filteredVersion_.outside = -1;
    windowVersion_.outside = -1;
    changed.emit();
}

void HistoryStore::refused(const StorageFault& fault, HistoryWriter::ChangeId change) {
    std::vector<Uuid> ids;
    for (const auto& [id, row] : queued_.rows())
        if (std::find(row.changes.begin(), row.changes.end(), change) != row.changes.end())
            ids.push_back(id);
    for (const auto& id : ids)
        queued_.find(id)->refused = true;
    keepWithinHeldBudget();
    // A folder or file that can be written again gets the history opened for writing: looked at
    // with each retry of the writer while changes wait.
    if (readOnly_ != SQLiteHistoryDatabase::ReadOnly::no)
        reopenForWriting();
    // An image's file refused was told when the image was held.
    if (fault.imageFile)
        return;
    StorageFault told = fault;
    // Opened read-only, every write fails for that, whatever SQLite names: told at the opening.
    if (readOnly_ != SQLiteHistoryDatabase::ReadOnly::no)
        told.kind = StorageFaultKind::readOnly;
    if (reportedFault_ == told.kind)
        return;
    tellNotSaving(told.kind);
    if (told.kind == StorageFaultKind::sharedMemory) {
        // Named as at an opening that finds it so, with the file and what becomes of copies.
        notify(StorageNotice::readOnlySharedMemory(writerDatabase_.sharedMemoryPath().string()));
        return;
    }
    StorageNotice notice;
    notice.kind = StorageNotice::Kind::cannotSave;
    notice.fault = std::move(told);
    notify(std::move(notice));
}

void HistoryStore::tellNotSaving(StorageFaultKind told) {
    reportedFault_ = told;
    if (!notSaving.get())
        notSaving.set(true);
}

void HistoryStore::givenUp(const StorageFault& fault, HistoryWriter::ChangeId change) {
    const NotifyWhenDone notify(*this);
    manyRowChanges_.erase(change);
    std::vector<Uuid> ids;
    for (const auto& [id, row] : queued_.rows())
        if (std::find(row.changes.begin(), row.changes.end(), change) != row.changes.end())
            ids.push_back(id);
    // What depends on it goes on; a new copy it alone was to write is never in the file, and
    // leaves the list so that the list shows what the history holds.
    std::unordered_set<Uuid> gone;
    bool restored = false;
    for (const auto& id : ids) {
        const auto left = queued_.givenUp(id, change);
        if (left == QueuedRows::GivenUp::gone)
            gone.insert(id);
        restored |= left == QueuedRows::GivenUp::restored;
    }
    // A deletion or a clear given up: the rows it took from the window are the file's still.
    restored |= queued_.clearGivenUp(change);
    queued_.tagsGivenUp(change);
    if (restored)
        loadWindow();
    else if (!gone.empty())
        removeFromWindow([&gone](const ClipboardItem& i) { return gone.contains(i.id); });
    dropFilterCache();
    Log::error("Store", "A change of the history was given up: " + fault.message);
    StorageNotice notice;
    notice.kind = StorageNotice::Kind::changeGivenUp;
    notice.fault = fault;
    this->notify(std::move(notice));
}

void HistoryStore::keepWithinHeldBudget() {
    // What new copies hold in memory while the file refuses them: their complete texts and the
    // bytes of images whose files are not written.
    struct Held {
        Uuid id;
        HistoryWriter::ChangeId queued = 0; // copies are queued in the order they were made
        std::size_t bytes = 0;
        bool image = false;
    };
    std::vector<Held> held;
    std::size_t total = 0;
    // While the file refuses changes, the copies queued behind them wait as long: held too.
    const bool refusing = writer_->isRefusing();
    for (const auto& [id, row] : queued_.rows()) {
        if (!row.fresh || row.removed || (!row.refused && !refusing))
            continue;
        std::size_t bytes = 0;
        if (row.image)
            bytes += row.image->size();
        if (row.text)
            bytes += row.text->size();
        if (bytes == 0)
            continue;
        total += bytes;
        held.push_back({id, row.changes.front(), bytes, row.image != nullptr});
    }
    if (total <= heldBudget_)
        return;
    std::sort(held.begin(), held.end(),
              [](const Held& a, const Held& b) { return a.queued < b.queued; });
    std::size_t images = 0;
    std::size_t texts = 0;
    std::unordered_set<Uuid> gone;
    for (const auto& entry : held) {
        if (total <= heldBudget_)
            break;
        const auto* row = queued_.find(entry.id);
        const auto image = row ? row->listed.imageFilename : std::nullopt;
        if (!takeBackFresh(entry.id))
            continue; // being written now
        if (image && imageFiles::isPlainFileName(*image))
            removeFile(imagesDirectory() / *image);
        total -= entry.bytes;
        gone.insert(entry.id);
        (entry.image ? images : texts) += 1;
    }
    if (gone.empty())
        return;
    const NotifyWhenDone notify(*this);
    removeFromWindow([&gone](const ClipboardItem& i) { return gone.contains(i.id); });
    dropFilterCache();
    Log::error("Store", droppedCopiesLogText(gone.size()));
    StorageNotice notice;
    notice.kind = images > 0 && texts == 0 ? StorageNotice::Kind::imagesDropped
                                           : StorageNotice::Kind::copiesDropped;
    notice.dropped = gone.size();
    this->notify(std::move(notice));
}

std::size_t HistoryStore::pendingImageCount() const {
    return static_cast<std::size_t>(
        std::count_if(queued_.rows().begin(), queued_.rows().end(), [](const auto& entry) {
            return entry.second.image && !entry.second.removed;
        }));
}

std::shared_ptr<const ImageData> HistoryStore::heldImage(const Uuid& id) const {
    const auto* row = queued_.find(id);
    return row && !row->removed ? row->image : nullptr;
}

bool HistoryStore::retryPendingWrites() {
    // A folder or file that can be written again first gets the history reopened for writing.
    reopenForWriting();
    writer_->retryNow();
    return writer_->queuedCount() == 0;
}

void HistoryStore::setBusyTimeout(int milliseconds) {
    writer_->writeNow([milliseconds](SQLiteHistoryDatabase& database) -> Outcome {
        database.setBusyTimeout(milliseconds);
        return std::nullopt;
    });
}

void HistoryStore::setPageLimit(std::int64_t pages) {
    writer_->writeNow([pages](SQLiteHistoryDatabase& database) -> Outcome {
        database.setPageLimit(pages);
        return std::nullopt;
    });
}

} // namespace tandle
