// Opening the history file, telling the user of what the file did not take, and what the end of
// the store does: the writer's queue written within a budget, the file closed.
#include "core/store/HistoryStore.h"

#include "core/storage/ItemRow.h"
#include "core/store/OpenFailure.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <unordered_set>

namespace tandle {

namespace {

using Outcome = HistoryWriter::Outcome;
using ReadOnly = SQLiteHistoryDatabase::ReadOnly;

// What a reopening by the writer found, handed to the main queue.
struct Reopening {
    std::optional<DatabaseError> error;
    std::optional<HistoryRecovery> recovery;
    ReadOnly readOnly = ReadOnly::no;
    bool indexTrusted = false;
    bool checkOwed = false;
    bool buildOwed = false;
    bool indexCheckOwed = false;
    std::vector<std::filesystem::path> setAsideLogs;
    std::optional<historyFile::FileNumber> file;
    std::int64_t kept = 0;
};

// On the writer's thread: the records of the session's list that the salvage of a damaged file
// could not read are written into the new history; returns how many.
std::int64_t keepSessionRecords(SQLiteHistoryDatabase& database,
                                const std::vector<ClipboardItem>& shown) {
    std::vector<Uuid> ids;
    for (const auto& record : shown)
        ids.push_back(record.id);
    std::unordered_set<Uuid> saved;
    for (const auto& state : database.storedStates(ids))
        saved.insert(state.id);
    std::vector<ClipboardItem> missing;
    std::size_t cut = 0;
    for (const auto& record : shown) {
        if (saved.contains(record.id))
            continue;
        // The list holds a long text's first 500 characters only: that much is kept of it.
        cut += record.isTextTruncated ? 1 : 0;
        missing.push_back(record);
    }
    if (missing.empty() || !database.insertBatch(missing))
        return 0;
    Log::error("Store", std::to_string(missing.size()) +
                            " items the damaged file no longer gave were saved from the list" +
                            (cut > 0 ? " (" + std::to_string(cut) +
                                           " long texts only in their first 500 characters)"
                                     : std::string()));
    return static_cast<std::int64_t>(missing.size());
}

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

void HistoryStore::openHistoryFile(const std::string& failure) {
    // Opened on the main thread: a check the file is due is run apart (scheduleStartUpUpkeep),
    // and a search index of an earlier version is made anew by the writer.
    const auto error = writerDatabase_.open(SQLiteHistoryDatabase::IntegrityCheckAt::apart,
                                            SQLiteHistoryDatabase::IndexRemakeAt::writer);
    if (error)
        Log::error("Store", failure + error->description);
    readOnly_ = writerDatabase_.openedReadOnly();
    integrityCheckOwed_ = writerDatabase_.integrityCheckOwed();
    indexBuildOwed_ = writerDatabase_.searchIndexBuildOwed();
    indexCheckOwed_ = writerDatabase_.searchIndexCheckOwed();
    tellOfOpening(error, writerDatabase_.recovery(), readOnly_, 0, writerDatabase_.setAsideLogs());
    reopenReader(readOnly_, writerDatabase_.searchIndexServesReads(),
                 writerDatabase_.openedFile().number);
}

void HistoryStore::tellOfOpening(const std::optional<DatabaseError>& error,
                                 const std::optional<HistoryRecovery>& recovery, ReadOnly readOnly,
                                 std::int64_t kept,
                                 const std::vector<std::filesystem::path>& setAsideLogs) {
    // An unusable file that could not be moved aside has a notice of its own, below.
    if (error && !recovery) {
        const auto notice = StorageNotice::openFailed(
            root_.string(), openFailureReason(root_, *error, writerDatabase_.folderIsWritable()));
        Log::error("Store", notice.text());
        notify(notice);
        // Said once, here: without an open file every write fails as "other", and telling that
        // at each copy would only say it again, with less.
        tellNotSaving(StorageFaultKind::other);
    }
    if (readOnly == ReadOnly::file) {
        // Read with its log: all of it is shown.
        notify(StorageNotice::readOnlyFile(writerDatabase_.fileURL().string()));
        // Said once, here: each refused write after it would only say it again.
        tellNotSaving(StorageFaultKind::readOnly);
    }
    if (readOnly == ReadOnly::sharedMemory) {
        notify(StorageNotice::readOnlySharedMemory(writerDatabase_.sharedMemoryPath().string()));
        // Said once, here: each refused write after it would only say it again.
        tellNotSaving(StorageFaultKind::readOnly);
    }
    if (readOnly == ReadOnly::folder) {
        // Opened as it stands, the file shows nothing of a log a killed run left beside it.
        std::error_code noLog;
        const bool unshownChanges =
            std::filesystem::file_size(writerDatabase_.fileURL().string() + "-wal", noLog) > 0 &&
            !noLog;
        notify(StorageNotice::readOnlyFolder(root_.string(), unshownChanges));
        // Said once, here: each refused write after it would only say it again.
        tellNotSaving(StorageFaultKind::readOnly);
    }
    if (recovery) {
        HistoryRecovery told = *recovery;
        if (told.problem == HistoryFileProblem::damaged && told.setAsidePath)
            told.savedItems += kept;
        const bool fileMoved = told.setAsidePath.has_value();
        auto notice = StorageNotice::movedAsideFrom(root_.string(), std::move(told));
        // A new toast takes the place of the one shown: the file's notice, which says why the
        // history is new, tells the logs set aside with it.
        if (fileMoved) {
            for (const auto& log : setAsideLogs)
                notice.setAsideLogs.push_back(log.string());
            notify(std::move(notice));
            return;
        }
        notify(std::move(notice));
    }
    for (const auto& log : setAsideLogs)
        notify(StorageNotice::logSetAsideIn(log.string()));
}

void HistoryStore::reopenReader(ReadOnly readOnly, bool indexTrusted,
                                std::optional<historyFile::FileNumber> file) {
    stopReadingApart();
    if (auto error = database_.openReader(readOnly, indexTrusted, file))
        Log::error("Store", "History cannot be read: " + error->description);
}

void HistoryStore::reopenByWriter(const std::string& failure, std::vector<ClipboardItem> shown) {
    if (reopening_)
        return;
    reopening_ = true;
    if (integrityCheck_)
        integrityCheck_->cancel();
    if (indexCheck_) {
        indexCheck_->cancel();
        indexCheck_.reset();
    }
    // What the queue will write anyway is not saved from the list as well.
    std::erase_if(shown, [this](const ClipboardItem& i) { return queued_.find(i.id); });
    auto found = std::make_shared<Reopening>();
    const ReadOnly wasReadOnly = readOnly_;
    HistoryWriter::Change change;
    change.barrier = true;
    change.reopening = true;
    change.write = [found, failure, shown = std::move(shown)](SQLiteHistoryDatabase& database) {
        found->error = database.open();
        if (found->error)
            Log::error("Store", failure + found->error->description);
        found->recovery = database.recovery();
        found->readOnly = database.openedReadOnly();
        found->indexTrusted = database.searchIndexServesReads();
        found->checkOwed = database.integrityCheckOwed();
        found->buildOwed = database.searchIndexBuildOwed();
        found->indexCheckOwed = database.searchIndexCheckOwed();
        found->setAsideLogs = database.setAsideLogs();
        found->file = database.openedFile().number;
        if (found->recovery && found->recovery->problem == HistoryFileProblem::damaged &&
            found->recovery->setAsidePath && !shown.empty())
            found->kept = keepSessionRecords(database, shown);
        return Outcome{};
    };
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_), found, wasReadOnly](auto) {
        if (alive.expired())
            return;
        reopening_ = false;
        if (found->recovery && found->recovery->problem == HistoryFileProblem::replacedNotKept) {
            waitToKeepHistory(*found->recovery);
            return;
        }
        keepWaitTold_ = false;
        // Read-only still (the cause came back, or another connection of ours kept the shared
        // memory it had mapped): said once; the next try waits for the writer's next retry.
        const bool inVain = wasReadOnly != ReadOnly::no && found->readOnly != ReadOnly::no;
        if (inVain && !reopenedInVain_ && found->readOnly == wasReadOnly)
            Log::error("Store", "The history still cannot be written; it stays read-only and is "
                                "tried again while changes wait");
        reopenedInVain_ = inVain;
        readOnly_ = found->readOnly;
        integrityCheckOwed_ = found->checkOwed;
        indexBuildOwed_ = found->buildOwed;
        indexCheckOwed_ = found->indexCheckOwed;
        // Still read-only for the same cause (it changed back meanwhile): told already.
        const bool toldAlready = found->readOnly != ReadOnly::no && found->readOnly == wasReadOnly;
        if (!toldAlready)
            reportedFault_.reset();
        tellOfOpening(found->error, found->recovery, toldAlready ? ReadOnly::no : found->readOnly,
                      found->kept, found->setAsideLogs);
        reopenReader(found->readOnly, found->indexTrusted, found->file);
        const NotifyWhenDone notify(*this);
        if (wasReadOnly != ReadOnly::no && found->readOnly == ReadOnly::no) {
            // What was held while the file could only be read, set against the file as it is now
            // (its log included). A changed row shows as the file holds it now with what its
            // changes set; one the log deleted goes with its changes, unless it was copied again
            // (a copy afresh).
            std::vector<Uuid> changed;
            for (const auto& [id, row] : queued_.rows())
                if (!row.fresh && !row.removed)
                    changed.push_back(id);
            for (const auto& id : changed) {
                auto* row = queued_.find(id);
                if (auto current = database_.fetchListed(id)) {
                    takeFields(*current, row->listed, row->fields);
                    row->listed = std::move(*current);
                } else if ((row->fields & itemField::createdAt) &&
                           row->listed.kind != ItemKind::image) {
                    row->listed.isFavorite = false;
                    row->listed.folderID.reset();
                    row->fresh = true;
                } else {
                    row->removed = true;
                }
            }
            // A copy the log held already is one row, moved up, not two.
            std::vector<Uuid> fresh;
            for (const auto& [id, row] : queued_.rows())
                if (row.fresh && !row.removed &&
                    (row.listed.kind == ItemKind::text || row.listed.kind == ItemKind::file))
                    fresh.push_back(id);
            for (const auto& id : fresh) {
                const auto* row = queued_.find(id);
                const ClipboardItem record = row->listed;
                const auto text = textAhead(id);
                std::optional<ClipboardItem> stored;
                if (record.kind == ItemKind::text && text)
                    stored = database_.fetchText(*text, queued_.mask().get());
                else if (record.kind == ItemKind::file && record.filePath)
                    stored = database_.fetchFile(*record.filePath, queued_.mask().get());
                if (!stored || stored->id == id || !takeBackFresh(id))
                    continue;
                removeFromWindow([&id](const ClipboardItem& i) { return i.id == id; });
                ClipboardItem merged = itemRow::pageCopy(*stored);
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
                queueFields(merged, fields);
                Log::info("Store", "A copy kept while the history was read-only is one it held "
                                   "already");
            }
        }
        // The new file (or the log a read-only opening could not read) shows now.
        load();
        scheduleStartUpUpkeep();
        // What the file refused before is tried again at once, unless it is read-only: then
        // every write would be refused again, and each refusal would reopen it again.
        if (found->readOnly == ReadOnly::no)
            writer_->retryNow();
    };
    writer_->queue(std::move(change));
}

void HistoryStore::reopenOnFreshSharedMemory() {
    reopening_ = true;
    sharedMemoryLetGo_ = true;
    HistoryWriter::Change change;
    change.barrier = true;
    change.reopening = true;
    change.bookkeeping = true;
    change.write = [](SQLiteHistoryDatabase& database) -> Outcome {
        database.closeForReopening();
        return std::nullopt;
    };
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_)](auto) {
        // After the end, which opened the history again itself.
        if (alive.expired() || closed_)
            return;
        reopening_ = false;
        sharedMemoryLetGo_ = false;
        stopReadingApart();
        if (auto error = database_.reopenReaderAsItIs())
            Log::error("Store", "History cannot be read: " + error->description);
        reopenByWriter("History cannot be opened for writing: ", {});
    };
    writer_->queue(std::move(change));
}

void HistoryStore::waitToKeepHistory(const HistoryRecovery& recovery) {
    // The history stays open as it was (its reader too: the path names the other file).
    if (!keepWaitTold_) {
        keepWaitTold_ = true;
        notify(StorageNotice::movedAsideFrom(root_.string(), recovery));
    }
    keepRetryDue_ = true;
    executor_.postMainAfter(retryIntervalSeconds, [this, alive = std::weak_ptr<char>(lifetime_)] {
        if (alive.expired() || closed_)
            return;
        keepRetryDue_ = false;
        reopenByWriter("History cannot be opened again: ", items.get());
    });
}

void HistoryStore::reopenForWriting(bool ending) {
    if (readOnly_ == ReadOnly::no || reopening_ || writer_->queuedCount() == 0)
        return;
    const bool folder = readOnly_ == ReadOnly::folder;
    // Looked at for real each time: nothing says when a file stops being read-only.
    if (!(folder ? writerDatabase_.folderIsWritable() : writerDatabase_.fileIsWritable()))
        return;
    if (!reopenedInVain_)
        Log::notice("Store", folder ? "The history's folder can be written again; opening it for "
                                      "writing"
                             : readOnly_ == ReadOnly::sharedMemory
                                 ? "The history's shared-memory file can be written again; "
                                   "opening the history for writing"
                                 : "The history file can be written again; opening it for "
                                   "writing");
    if (readOnly_ == ReadOnly::sharedMemory) {
        if (!ending) {
            reopenOnFreshSharedMemory();
            return;
        }
        // No read follows the end: the reader lets go at once, and the writer's opening is the
        // first again.
        stopReadingApart();
        database_.close();
    }
    reopenByWriter("History cannot be opened for writing: ", {});
}

void HistoryStore::close(std::chrono::milliseconds budget) {
    if (closed_)
        return;
    closed_ = true;
    noteUnfinishedCopies();
    // A folder or file that can be written again by now gets the history reopened for writing
    // first, so that what waits is written; the writer's letting go of the shared memory is no
    // reopening, which the end does itself.
    if (sharedMemoryLetGo_)
        reopening_ = false;
    reopenForWriting(true);
    if (integrityCheck_)
        integrityCheck_->cancel();
    if (indexCheck_)
        indexCheck_->cancel();
    stopReadingApart();
    // Told at the next start, beside a copy of many files cut short.
    const auto notePath = UnfinishedCopy::pathBeside(writerDatabase_.fileURL());
    HistoryWriter::EndHooks hooks;
    // Still told as not saved (and not being opened for writing): what is left was refused,
    // not cut short by the end's budget, and is surely lost.
    const bool refusing = notSaving.get() && !reopening_;
    hooks.unsaved = [notePath, refusing](std::size_t left) {
        UnfinishedCopy note = UnfinishedCopy::read(notePath).value_or(UnfinishedCopy{});
        (refusing ? note.lost : note.changes) += left;
        if (!note.write(notePath))
            Log::error("Store", "Cannot note the changes not saved for the next start");
    };
    // Who closes the writer's connection: the last of the readers' close and a change the end
    // left running, so that the writer's is the last connection (the one that folds the log).
    struct Closing {
        std::mutex mutex;
        bool readersClosed = false;
        bool lateChangeEnded = false;
    };
    auto closing = std::make_shared<Closing>();
    // The change the end left running ends on its own thread: one written after all is not told
    // as lost, and the writer's connection is closed behind it, as a clean end closes it.
    hooks.lateEnd = [notePath, closing, refusing, &writerDatabase = writerDatabase_](bool written) {
        if (written) {
            Log::notice("Store", "The change of the history still being written at the end was "
                                 "saved after all");
            auto note = UnfinishedCopy::read(notePath);
            std::size_t* counted = !note ? nullptr : refusing ? &note->lost : &note->changes;
            if (counted && *counted > 0) {
                --*counted;
                if (!note->write(notePath))
                    Log::error("Store", "Cannot note the changes not saved for the next start");
            }
        }
        std::lock_guard lock(closing->mutex);
        closing->lateChangeEnded = true;
        if (closing->readersClosed)
            writerDatabase.close();
    };
    writer_->finish(budget, std::move(hooks));
    // The readers first: the last connection to close folds the log into the file and removes
    // it, and only the writer's may. A long log (a copy of tens of megabytes just written) is
    // folded too: after a clean end the file alone holds the whole history, as a backup of it
    // or a copy of the folder expects.
    database_.close();
    // A change the end left running keeps the writer's connection until it returns, and closes
    // it then; a program ended before that leaves the file as after a kill, its log replayed at
    // the next opening.
    std::lock_guard lock(closing->mutex);
    closing->readersClosed = true;
    if (closing->lateChangeEnded || !writer_->isWriting())
        writerDatabase_.close();
}

void HistoryStore::scheduleStartUpUpkeep() {
    executor_.postMain([this, alive = std::weak_ptr<char>(lifetime_)] {
        if (alive.expired())
            return;
        removeUnnamedImageFiles();
        checkIntegrityInBackground();
        compareSearchIndexInBackground();
        // The index the opening owes is built by the writer between changes.
        if (indexBuildOwed_)
            writer_->wantUpkeep();
    });
}

void HistoryStore::remakeSearchIndexFirst() {
    // Before any change is written: the index of an earlier version is kept in step by triggers
    // of its own. Searches compare every row until it is made and built.
    auto trusted = std::make_shared<bool>(false);
    HistoryWriter::Change change;
    change.barrier = true;
    change.bookkeeping = true;
    change.write = [trusted](SQLiteHistoryDatabase& database) -> HistoryWriter::Outcome {
        if (!database.remakeOwedSearchIndex())
            return database.lastFault().value_or(StorageFault{});
        *trusted = database.searchIndexServesReads();
        return std::nullopt;
    };
    change.landed = [this, alive = std::weak_ptr<char>(lifetime_), trusted](auto) {
        if (alive.expired())
            return;
        database_.setSearchIndexTrusted(*trusted);
        writer_->wantUpkeep();
    };
    writer_->queue(std::move(change));
}

void HistoryStore::compareSearchIndexInBackground() {
    if (!indexCheckOwed_ || indexCheck_ || closed_)
        return;
    // Every row read once on a connection of its own; searches compare every row meanwhile
    // (the reading connection does not trust the index until it has passed).
    indexCheck_ = std::make_shared<SearchIndexCheck>(database_.openedFile());
    executor_.runInBackground(
        TaskPriority::background,
        [this, &executor = executor_, check = indexCheck_, alive = std::weak_ptr<char>(lifetime_)] {
            const auto verdict = check->run();
            executor.postMain([this, alive, check, verdict] {
                if (alive.expired() || check != indexCheck_)
                    return;
                indexCheck_.reset();
                if (verdict == SearchIndexVerdict::undecided)
                    return; // compared again at the next opening
                indexCheckOwed_ = false;
                auto trusted = std::make_shared<bool>(false);
                HistoryWriter::Change change;
                change.bookkeeping = true;
                change.write = [verdict, trusted](SQLiteHistoryDatabase& database) {
                    database.searchIndexCompared(verdict == SearchIndexVerdict::describesRows);
                    *trusted = database.searchIndexServesReads();
                    return HistoryWriter::Outcome{};
                };
                change.landed = [this, alive, trusted](auto) {
                    if (alive.expired())
                        return;
                    database_.setSearchIndexTrusted(*trusted);
                    writer_->wantUpkeep();
                };
                writer_->queue(std::move(change));
            });
        });
}

void HistoryStore::checkIntegrityInBackground() {
    if (integrityCheckOwed_)
        runIntegrityCheck();
}

void HistoryStore::runIntegrityCheck() {
    if (integrityCheckRunning_ || closed_)
        return;
    integrityCheckRunning_ = true;
    integrityCheck_ = std::make_shared<IntegrityCheck>(database_.openedFile());
    executor_.runInBackground(TaskPriority::background,
                              [this, &executor = executor_, check = integrityCheck_,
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
    integrityCheck_.reset();
    if (result == IntegrityResult::undecided)
        return;
    integrityCheckOwed_ = false;
    if (result == IntegrityResult::passed) {
        HistoryWriter::Change change;
        // The writer's own record: no change of the user's waits for it, none is told unsaved.
        change.bookkeeping = true;
        change.write = [](SQLiteHistoryDatabase& database) {
            database.recordIntegrity(IntegrityResult::passed);
            return Outcome{};
        };
        writer_->queue(std::move(change));
        return;
    }
    // Writing on into a damaged file could spread the damage: the writer's opening, told of it,
    // checks the file, sets it aside and starts a new history with what it could read. What the
    // session holds goes into the new file too: the list as shown, and what waits to be written
    // (queued after the reopening, it is written into the new file).
    HistoryWriter::Change damaged;
    damaged.bookkeeping = true;
    damaged.write = [](SQLiteHistoryDatabase& database) {
        database.recordIntegrity(IntegrityResult::damaged);
        return Outcome{};
    };
    damaged.barrier = true;
    writer_->queue(std::move(damaged));
    reopenByWriter("History cannot be opened again: ", items.get());
}

std::size_t HistoryStore::removeUnnamedImageFiles() {
    // An import on its way has written its file before its row exists.
    if (imageImportTask_ && !imageImportTask_->isFinished())
        return 0;
    std::unordered_set<std::string> pending;
    // A row on its way to the file may have its file written already.
    for (const auto& [id, row] : queued_.rows())
        if (row.listed.imageFilename)
            pending.insert(*row.listed.imageFilename);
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
