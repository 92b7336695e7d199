#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "core/model/ItemCategory.h"
#include "core/model/SourceGroup.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/store/BackgroundGate.h"
#include "core/store/HistoryFilter.h"
#include "core/store/ImageCandidate.h"
#include "core/store/ImageImportTask.h"
#include "core/store/LargeCopies.h"
#include "core/store/MountTable.h"
#include "core/store/PendingImages.h"
#include "core/store/PendingWrites.h"
#include "core/store/StorageNotice.h"
#include "core/store/TextWrites.h"
#include "core/store/UnfinishedCopy.h"
#include "core/support/Published.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tandle {

class Clock;
class Executor;

// The one observable model of the history, on the main thread. It owns the database and publishes
// `items`, a window of the newest records (paged in 30 at a time, cut back to 150 on insertion),
// and `folders`, the tags oldest first. Beside the window it caches the first pages of one filter.
// Its members are defined in one source file per concern (HistoryStore*.cpp).
class HistoryStore {
public:
    using Filter = HistoryFilter;

    static constexpr std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();
    static constexpr std::size_t pageSize = 30;
    static constexpr std::size_t maxSessionItems = 150;

    // A cap of noLimit keeps a window of the newest records; any other cap holds the whole
    // history in the window and evicts the oldest unprotected records beyond it.
    HistoryStore(std::filesystem::path rootDirectory, std::int64_t cap, Executor& executor,
                 Clock& clock);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    Published<std::vector<ClipboardItem>> items;
    Published<std::vector<CustomTag>> folders;
    // Fires after every change the views draw: both lists and the extension of a filtered list.
    Signal<> changed;
    // Called when a new record is inserted or an earlier one moves back to the top.
    std::function<void()> onInsert;

    const std::filesystem::path& rootDirectory() const { return root_; }
    std::int64_t capacity() const { return cap_; }
    bool hasOlderItems() const { return hasOlderItems_; }
    bool hasNewerItems() const { return hasNewerItems_; }
    bool filteredHasOlderItems() const { return filteredHasOlderItems_; }
    bool filteredHasNewerItems() const { return filteredHasNewerItems_; }
    // How many pages have been read from the database; repeated draws must not add to it.
    std::uint64_t pageQueryCount() const { return pageQueries_; }

    // Failures of the history file the user must be told of (HistoryStoreDurability.cpp): each
    // kind of failed write once, and an unusable file set aside. Notices from before the handler
    // was set (the opening) are handed to it as it is set.
    void setStorageNoticeHandler(std::function<void(const StorageNotice&)> handler);
    // What the file did not take is kept in memory, shown, and written back by this, which also
    // runs by itself every retryIntervalSeconds while something waits: rows at once, held images'
    // files in the background (their rows follow once the files are in). True when nothing waits.
    bool retryPendingWrites();
    std::size_t pendingWriteCount() const { return pending_.size(); }
    // Copied images whose file the images folder did not take: shown, held in memory up to a
    // budget (the oldest go beyond it, and the user is told), written by retryPendingWrites.
    std::size_t pendingImageCount() const { return pendingImages_.size(); }
    // The bytes of a held image, which stand in for its file until it is written; null for any
    // other record.
    std::shared_ptr<const ImageData> heldImage(const Uuid& id) const {
        return pendingImages_.data(id);
    }
    // An image import has not ended yet (its record is still to be made).
    bool isImporting() const { return imageImportTask_ && !imageImportTask_->isFinished(); }
    void setPendingImageBudget(std::size_t bytes) { pendingImages_.setBudget(bytes); }
    static constexpr double retryIntervalSeconds = 10;
    void setBusyTimeout(int milliseconds) {
        busyTimeout_ = milliseconds;
        database_.setBusyTimeout(milliseconds);
    }
    // A retry waits at most this long for a lock: a lock held for minutes must not stall the
    // main thread for the whole timeout every retryIntervalSeconds.
    static constexpr int retryBusyTimeoutMilliseconds = 200;
    void setPageLimit(std::int64_t pages) { database_.setPageLimit(pages); }
    // Hands back the database's page cache that no read holds (see SQLiteHistoryDatabase).
    void releaseMemory() { database_.releaseMemory(); }
    std::int64_t databaseCacheBytes() const { return database_.cacheBytes(); }
    // Writes what waits and closes the file, at the end of the process.
    void close();
    // Clean-up: removes the files in "images" that no row names (a write cut short by a kill).
    std::size_t removeUnnamedImageFiles();
    // What start-up leaves for after the first turn of the main queue: removeUnnamedImageFiles,
    // then the integrity check and the search index build the opening owes
    // (checkIntegrityInBackground, buildSearchIndexInBackground).
    void scheduleStartUpUpkeep();
    // When the opening trusted the file without its full check, runs that check in the
    // background on a connection of its own. A file found damaged is opened again at once: that
    // opening checks it on the store's own connection, moves it aside unchanged, saves every
    // readable row into a new history, tells the user and reloads the window.
    void checkIntegrityInBackground();
    // When the opening or a search left rows of the search index to index (a new index, a very
    // large text, many rows changed at once), indexes them in the background on a connection of
    // its own, unless a build already does; searches compare every row until it is done.
    void buildSearchIndexInBackground();

    // Start-up: the one-time import of a legacy "history.json", then the newest page (or, with a
    // cap, the whole history) and the tags (LegacyHistoryImport.cpp holds the import).
    void load();

    // Recording and starring (HistoryStoreInsertion.cpp).
    // The text is taken over: a large copy is not held twice.
    void addText(std::string text, std::optional<std::string> sourceBundleID,
                 std::optional<std::string> sourceAppName,
                 std::optional<Uuid> folderID = std::nullopt);
    // Works for records outside the window too (search results), through the database.
    void toggleFavorite(const ClipboardItem& item);
    void setCapacity(std::int64_t cap);
    void enforceCap();

    // Images and files (HistoryStoreImages.cpp, HistoryStoreFiles.cpp). The background import
    // returns at once; its record appears once the executor has run its steps.
    ImageImportHandle addImageInBackground(ImageData data,
                                           std::optional<std::string> sourceBundleID,
                                           std::optional<std::string> sourceAppName,
                                           std::optional<std::string> originalPath,
                                           std::optional<std::string> imagePixelSize);
    // An image whose file cannot be written is held as an imported one is; false only when it
    // could not be kept either (larger than the whole budget of held images).
    bool addImage(ImageData data, std::optional<std::string> sourceBundleID,
                  std::optional<std::string> sourceAppName, std::optional<std::string> originalPath,
                  std::optional<std::string> imagePixelSize);
    void addFile(const std::filesystem::path& fileURL, std::optional<std::string> sourceBundleID,
                 std::optional<std::string> sourceAppName);
    // Many files of one copy: one transaction, one change of the window, one onInsert; the
    // last file ends on top, as when each is added in turn (HistoryStoreFileBatches.cpp).
    void addFiles(const std::vector<std::filesystem::path>& fileURLs,
                  std::optional<std::string> sourceBundleID,
                  std::optional<std::string> sourceAppName);
    // The same for a copy of any size without holding the main thread: the records are built and
    // written in the background, newest first, fileSliceRows per transaction, and each slice is
    // shown in a turn of the main queue of its own; onInsert once the last is in. Files copied
    // meanwhile (addFile, addFiles) wait behind it, so a path is never recorded twice.
    void addFilesInBackground(std::vector<std::filesystem::path> fileURLs,
                              std::optional<std::string> sourceBundleID,
                              std::optional<std::string> sourceAppName);
    static constexpr std::size_t fileSliceRows = 100;
    bool isRecordingFiles() const { return !fileBatches_.empty(); }
    // How many files of those copies the history has not taken yet.
    std::size_t filesToRecord() const;
    std::optional<std::filesystem::path> imageURL(const ClipboardItem& item) const;
    void updateOCRText(const ClipboardItem& item, const std::string& text);
    // A file's text is a "file://" URL or an absolute path.
    void record(const std::optional<std::string>& text, ItemKind kind,
                const std::optional<ImageData>& data, std::optional<std::string> sourceBundleID,
                std::optional<std::string> sourceAppName);

    // Tags (HistoryStoreTags.cpp). A blank name gives "New Folder" or "New Tag".
    CustomTag createFolder(const std::string& name);
    CustomTag createTag(const std::string& name);
    void renameFolder(const Uuid& tagID, const std::string& name);
    void deleteFolder(const Uuid& tagID); // its items stay, untagged
    void setItemFolder(const ClipboardItem& item, const std::optional<Uuid>& tagID);
    void setItemsFolder(const std::vector<ClipboardItem>& items, const std::optional<Uuid>& tagID);
    void setItemTag(const ClipboardItem& item, const std::optional<Uuid>& tagID) {
        setItemFolder(item, tagID);
    }
    void setItemsTag(const std::vector<ClipboardItem>& list, const std::optional<Uuid>& tagID) {
        setItemsFolder(list, tagID);
    }

    // Deletion and editing (HistoryStoreDeletion.cpp). `delete` is spelled deleteItem. Edits
    // reach records outside the window too, through the database.
    void deleteItem(const ClipboardItem& item);
    // A large text (old or new) is shown at once, its beginning in the window, and compared with
    // the stored one and written on the worker; until then the store reads it from memory.
    void updateText(const ClipboardItem& item, const std::string& text);
    // How many edited texts are on their way to the file.
    std::size_t textWriteCount() const { return textWrites_.size(); }
    void clearOriginalPath(const ClipboardItem& item);
    // Clears reach what waits in memory for the file as well. The counts include it.
    void clearSource(const std::optional<std::string>& bundleID); // protected items too
    void clearAll();                                              // keeps the tags
    std::int64_t unprotectedCount();
    std::int64_t clearUnprotected();

    // Clean-up (HistoryStoreCleanup.cpp). pruneOlderThan returns the id of every row it
    // deleted, inside the window or not (a paste stack may hold items from beyond it);
    // pruneMissingFiles returns the window items it removed. A file item goes as missing only
    // when the file system that held it is there: not when its folder is a known mount point
    // with nothing mounted, or is on another device than the file was.
    void setMountTable(MountTable table) { mounts_ = std::move(table); }
    std::vector<Uuid> pruneOlderThan(double ageSeconds);
    std::vector<ClipboardItem> pruneMissingFiles();

    // Filters, search and paging (HistoryStorePaging.cpp). A returned list is the store's own:
    // it stays valid only until the next call that changes the history or reads another list.
    // A search the main thread cannot finish at once (rows not indexed yet, very long texts)
    // returns the first rows it found, possibly none, and reads the page on another thread
    // (HistoryStoreSearchApart.cpp); `changed` fires when the page is in. A search asked for
    // later makes the one before it stale: its page is never shown. A page that cannot be read
    // apart is asked again apart, never answered by a whole search on the main thread. A cached
    // list is read again when another program has changed the file since it was read.
    const std::vector<ClipboardItem>&
    filtered(const std::string& query, ItemCategory category,
             const std::optional<Uuid>& folderID = std::nullopt,
             const std::optional<Uuid>& tagID = std::nullopt,
             const std::optional<std::string>& appBundleID = std::nullopt);
    const std::vector<ClipboardItem>& search(const std::string& query);
    const std::vector<ClipboardItem>&
    loadMore(const std::string& query, ItemCategory category,
             const std::optional<Uuid>& folderID = std::nullopt,
             const std::optional<Uuid>& tagID = std::nullopt,
             const std::optional<std::string>& appBundleID = std::nullopt);
    const std::vector<ClipboardItem>&
    loadPrevious(const std::string& query, ItemCategory category,
                 const std::optional<Uuid>& folderID = std::nullopt,
                 const std::optional<Uuid>& tagID = std::nullopt,
                 const std::optional<std::string>& appBundleID = std::nullopt);
    void resetToInitialPage();
    // For a panel about to show: when another program changed the history file since the lists
    // were read, both are read anew, so that they show the file as it is.
    void followOutsideChanges();
    // The filtered list waits for a page read on another thread.
    bool isSearchingApart() const { return searchApart_.has_value(); }
    // Counts the pages read apart that landed in the filtered list: a view that keeps its own
    // copy of the list reads it again when this moves.
    std::uint64_t landedPages() const { return landedPages_; }

    // Read-only questions (HistoryStoreQueries.cpp).
    std::vector<SourceGroup> groupedSearch(const std::string& query);
    std::vector<SourceCount> sourceCounts();
    std::optional<ClipboardItem> item(const Uuid& id);
    std::int64_t totalCount();
    std::int64_t count(std::optional<ItemKind> kind, ItemCategory category,
                       const std::optional<Uuid>& tagID = std::nullopt,
                       const std::optional<std::string>& appBundleID = std::nullopt);
    // Counts are of what the views list: the file's rows and what waits in memory for it.
    // count() without a kind, stopping at `atMost`, for a figure shown capped ("99+").
    std::int64_t countUpTo(std::int64_t atMost, ItemCategory category,
                           const std::optional<Uuid>& tagID = std::nullopt);
    std::int64_t countSource(const std::optional<std::string>& bundleID);
    // A held image can be copied: its bytes are at hand.
    bool canCopy(const ClipboardItem& item) const;
    std::optional<std::string> fullText(const ClipboardItem& item);
    // fullText without holding the main thread: a cut record's text is read in the background;
    // `done` runs on the main queue, never before this returns, and not once the store is gone.
    void loadFullText(const ClipboardItem& item,
                      std::function<void(std::optional<std::string>)> done);
    // A complete text of at least this size is never read whole on the main thread.
    static constexpr std::int64_t largeTextBytes = 256 * 1024;
    // Whether `item` is cut to its beginning and its stored text is large: a size read from
    // the row, not the text (HistoryStoreTexts.cpp).
    bool fullTextIsLarge(const ClipboardItem& item);
    // fullText, holding the main thread only for a text that is not large: `done` runs during
    // the call, else on the main queue once loadFullText has read it.
    void withFullText(const ClipboardItem& item,
                      std::function<void(std::optional<std::string>)> done);
    // For a large text (fullTextIsLarge), its complete text read in the background into a future
    // that whoever waits for it may wait on any thread (the listed beginning when the row is
    // gone; nothing when the store goes first); for any other, nothing: fullText reads it now.
    std::optional<std::shared_future<std::optional<std::string>>>
    largeFullText(const ClipboardItem& item);
    // The first `characters` characters of the item's complete text, and whether it holds
    // more, reading no more of the stored text than they take; the item's own text when the
    // database has no row for it.
    std::optional<TextHead> textHead(const ClipboardItem& item, std::size_t characters);
    // textHead read in the background; `done` as for loadFullText.
    void loadTextHead(const ClipboardItem& item, std::size_t characters,
                      std::function<void(std::optional<TextHead>)> done);
    // Hands the item's complete text to `part`, in order, a piece at a time (a piece may end
    // inside a character), on a background thread, without holding the whole text in memory or
    // the database between pieces; `part` stops the reading by returning false. Then `done` on
    // the main queue (not once the store is gone): true when every piece was handed over, false
    // when the text could not be read or changed meanwhile.
    void scanFullText(const ClipboardItem& item, std::function<bool(std::string_view)> part,
                      std::function<void(bool)> done);
    static constexpr std::size_t scanPieceBytes = 1024 * 1024;
    // The stored text's size in bytes, read without the text; nothing without a stored row.
    std::optional<std::int64_t> storedTextBytes(const ClipboardItem& item) {
        return database_.storedTextBytes(item.id);
    }
    // Changes whenever another program, or a task of the store's own apart, has written to the
    // history file: a text may then differ from what was read of it, though no record did.
    std::int64_t outsideVersion() { return database_.outsideVersion(); }
    const std::vector<CustomTag>& tags() const { return folders.get(); }

private:
    // Whether the complete text of `current` is `text`, read only when their sizes are equal.
    bool storedTextEquals(const ClipboardItem& current, const std::string& text);
    // The complete text of the row that the store holds in memory ahead of the file: an edit on
    // its way to it, or a held record's; null when the file's text stands.
    const std::string* textAhead(const Uuid& id) const;
    // Edited texts on their way (HistoryStoreTextWrites.cpp): the window shows the new text's
    // beginning at once; the worker compares it with the file's and writes it, one at a time.
    void showEditedText(const Uuid& id, const std::string& text);
    void startTextWrite();
    void landTextWrite(const TextWrites::Write& write, bool written);
    // Writes what is on its way now, on this thread: for the end of the process.
    void writeTextsNow();
    // The whole text of a row on its way to the file: an edit, else a new large copy.
    std::shared_ptr<const std::string> textOnItsWay(const Uuid& id) const;
    // New large texts (HistoryStoreLargeCopies.cpp), written apart one at a time; the writes
    // that come meanwhile wait in memory (writesWait) and are written as each lands.
    static bool isLargeText(const ClipboardItem& record);
    // Takes the record over and starts its write; returns it as the window shows it.
    ClipboardItem storeApart(ClipboardItem record);
    void startLargeCopy();
    void landLargeCopy(bool written);
    // Keeps a copy the file did not take, whole, for the retry.
    void holdLargeCopy(const LargeCopies::Copy& copy);
    // Waits for a write running apart (or takes it back) and holds what is left: for the end.
    void writeLargeCopiesNow();
    // Writes of the file wait: held after a failure, or behind a large copy being written.
    bool writesWait() const;
    // The four values a bump may give a record anew; an absent one keeps the record's own.
    struct Renewal {
        std::optional<std::string> sourceBundleID;
        std::optional<std::string> sourceAppName;
        std::optional<std::string> originalPath;
        std::optional<std::string> imagePixelSize;

        void applyTo(ClipboardItem& item) const;
        // An absent value never counts; a record without a source differs from a given one.
        bool changesSource(const ClipboardItem& item) const;
    };

    struct ImageImport;
    struct FileBatch;
    // A page of the active filter read apart: its first page, or the page after the list's last
    // row `after`. Only the newest one lands.
    struct SearchApart {
        std::uint64_t generation = 0;
        Filter filter;
        std::optional<ClipboardItem> after;
        int attempts = 0; // readings that gave nothing (failed, or a reader closed meanwhile)
    };
    // Readings of one page apart before the list is left as it is.
    static constexpr int maxAttemptsApart = 3;
    // A held image's file on its way to the images folder.
    struct HeldImageFile {
        Uuid id;
        std::filesystem::path path;
        std::shared_ptr<const ImageData> data;
    };

    // Held by every operation that changes the history: observers hear of it once, when its
    // rows are written and its caches dropped, so what they read back is the final state.
    struct NotifyWhenDone {
        explicit NotifyWhenDone(HistoryStore& store) : items(store.items), folders(store.folders) {}
        Published<std::vector<ClipboardItem>>::Hold items;
        Published<std::vector<CustomTag>>::Hold folders;
    };

    std::optional<ClipboardItem>
    firstInWindow(const std::function<bool(const ClipboardItem&)>& matches) const;
    // Brings a found record back to the top with the new source; false when none was found.
    bool bumpFound(const std::optional<ClipboardItem>& found,
                   std::optional<std::string>& sourceBundleID,
                   std::optional<std::string>& sourceAppName);
    void insert(ClipboardItem item);
    // The window's part of an insertion, for a record stored or held.
    void showInserted(ClipboardItem item);
    // Keeps an image whose file could not be written (the write's error number), shown.
    void holdImage(ClipboardItem record, std::shared_ptr<const ImageData> data, int systemErrno);
    // Writes the held images' files now, on this thread; the records of those written go to the
    // file. For the end of the process, when no background write can land any more.
    void writeHeldImages();
    // The same on the worker, at most one write at a time; landHeldImages takes the result.
    void startHeldImageWrite();
    void landHeldImages(const std::vector<HeldImageFile>& files, std::size_t written);
    // Writes the held rows, tags and deletions; true when nothing of them waits any more.
    bool writePendingRows();
    // Everything that waits, at once: for close() and the store's end.
    void saveWhatWaits();
    // A clear's part in what waits: held records it selects go (their rows and files too);
    // returns how many went.
    std::size_t dropHeld(const std::function<bool(const ClipboardItem&)>& selected);
    // What a count of the file leaves out of the history the views show: the records held in
    // memory, each as it is held, and the file's own state of every row held or still to
    // delete (id, kind, favourite, tag and source), which must not be counted.
    struct HeldCounts {
        std::vector<const ClipboardItem*> held;
        std::vector<ClipboardItem> inFile;
        // What these add to a count of the file that takes the records `counted` takes.
        std::int64_t correction(const std::function<bool(const ClipboardItem&)>& counted) const;
    };
    HeldCounts heldCounts();
    void bumpToTop(const ClipboardItem& existing, const Renewal& renewal);
    // Writes a record's new time and source.
    void promote(const ClipboardItem& updated);
    void moveToTop(std::size_t index, const Renewal& renewal);
    void trimWindow();
    void dropFilterCache();
    bool isUnlimited() const { return cap_ == noLimit; }
    std::optional<std::size_t> windowIndex(const Uuid& id) const;
    std::vector<ClipboardItem> fetchPage(const Filter& filter, const ClipboardItem* olderThan,
                                         const ClipboardItem* newerThan);
    PageAttempt fetchPageWithinBudget(const Filter& filter, const ClipboardItem* olderThan);
    // Reads the page on another thread; it lands in the filtered list on the main queue.
    void readPageApart(const Filter& filter, const ClipboardItem* olderThan);
    // Starts the reading of searchApart_ on the database's current reader.
    void startReadingApart();
    void landPageApart(std::uint64_t generation, std::optional<std::vector<ClipboardItem>> page);
    // The page read apart will not be shown (the filter or the history changed).
    void stopReadingApart();
    // The cached filtered list is to be read again: a reading of it failed, or another program
    // changed the file since (not counting the commits of an index build of ours apart).
    bool filteredIsStale();
    void loadNewestPage();
    void removeImageFile(const std::string& imageFilename) const;
    // Also writes a new originalPath or imagePixelSize of a bump, which promote does not carry.
    void storeImageDetails(const Uuid& id, const Renewal& renewal);
    std::vector<ImageCandidate> imageCandidates(std::int64_t byteCount);
    std::optional<ClipboardItem> findDuplicateImage(const ImageData& data);
    ClipboardItem imageRecord(const Uuid& id, std::int64_t byteCount, Renewal renewal) const;
    void startImageImport(const std::shared_ptr<ImageImport>& import);
    void compareImageImport(const std::shared_ptr<ImageImport>& import,
                            const std::optional<Uuid>& match);
    void finishImageImport(const std::shared_ptr<ImageImport>& import, const Uuid& id, bool written,
                           int systemErrno);
    void startFileBatch(const std::shared_ptr<FileBatch>& batch);
    void writeNextFileSlice(const std::shared_ptr<FileBatch>& batch);
    // Background: writes one slice of a batch; false when the file did not take it.
    bool writeFileSlice(const FileBatch& batch, std::vector<ClipboardItem>& slice);
    void landFileSlice(const std::shared_ptr<FileBatch>& batch, std::vector<ClipboardItem> slice,
                       bool written, bool last);
    // Ends the copies of many files still arriving that the clear takes: the rest of them is
    // not recorded, and a slice written meanwhile goes as far as the clear takes it.
    void dropFileBatches(const ClearSelection& clear);
    // At the end of the store: a copy of many files still arriving is cut short there. What was
    // saved of it is logged and noted beside the history file, for the next start to tell.
    void noteUnfinishedCopies();
    // At the start: tells of a copy the last run cut short, once.
    void tellOfUnfinishedCopy();
    // A file record of a copy the file did not take, kept for later: a new one whole, one the
    // file holds (`stored`) as its new time and source.
    void holdFileRecord(const ClipboardItem& record, bool stored);
    // Notes the device of each new file record, to tell an unmounted drive from a deleted file.
    void recordDevices(const std::vector<ClipboardItem>& records);
    // Puts records of one copy (newest first) into the window; false when it did not change.
    bool showFiles(std::vector<ClipboardItem> slice, const Renewal& renewal);
    void migrateLegacyJSON();
    // Whether the file an item names has gone from a file system that is there.
    bool isMissing(const ClipboardItem& item, const std::string& path);
    void notify(StorageNotice notice);
    // Opens the history file, logging `failure` with the cause, and tells of a file set aside.
    // When that was a damaged file, what `shown` (the list of the session) holds that the
    // salvage could not read is written into the new history (keepSessionRecords).
    void openHistoryFile(const std::string& failure,
                         const std::vector<ClipboardItem>* shown = nullptr);
    // Returns how many records of `shown` were written.
    std::int64_t keepSessionRecords(const std::vector<ClipboardItem>& shown);
    // After a reopening for writing: sets what was held against the file as it is now.
    void reconcileHeld();
    void noteWriteFailure();
    void scheduleRetry();
    // A history opened read-only whose folder takes files again is opened for writing and
    // loaded anew, so that what waits can be written.
    void reopenForWriting();
    void integrityChecked(IntegrityResult result);
    // Starts the background check; at most one at a time.
    void runIntegrityCheck();
    // Writes a whole record (insert or replace), or keeps it for later.
    void storeRecord(const ClipboardItem& record);
    // Copies the log into the history file from a connection apart, then lets the commits copy
    // it again once no other such copy is due.
    void checkpointApartInBackground();
    // Runs a write of one row; when the file does not take it, `change` is applied to the
    // row's whole state, which is kept for later, to write back only the `fields` it sets. True
    // when the file took it.
    bool writeItem(const Uuid& id, const std::function<bool()>& write,
                   const std::function<void(ClipboardItem&)>& change, ItemFields fields);
    // Keeps `change` of a row for later: on the held record, else on the row as a page lists
    // it (a large text is neither read nor held for a change of another field).
    void holdChange(const Uuid& id, const std::function<void(ClipboardItem&)>& change,
                    ItemFields fields);
    // Writes the `fields` a held record changed of its stored row; what the file does not take
    // goes into `left`. A copy of a row the file no longer holds is written as a copy afresh.
    void writeChange(const ClipboardItem& record, ItemFields fields, PendingWrites& left);
    void deleteRow(const Uuid& id);
    void storeTag(const CustomTag& tag, const std::function<bool()>& write);
    // Puts what waits to be written into a newest page read from the file.
    void mergePending(std::vector<ClipboardItem>& page) const;
    void removeFromWindow(const std::function<bool(const ClipboardItem&)>& selected);
    std::filesystem::path imagesDirectory() const { return root_ / "images"; }

    std::filesystem::path root_;
    std::int64_t cap_;
    Executor& executor_;
    Clock& clock_;
    SQLiteHistoryDatabase database_;
    bool hasOlderItems_ = false;
    bool hasNewerItems_ = false;
    std::optional<Filter> activeFilter_;
    std::vector<ClipboardItem> filteredItems_;
    bool filteredHasOlderItems_ = false;
    bool filteredHasNewerItems_ = false;
    bool isLoadingMore_ = false;
    std::uint64_t pageQueries_ = 0;
    std::optional<SearchApart> searchApart_;
    // outsideVersion when the window's newest page and the filtered list's first were read.
    std::int64_t windowVersion_ = 0;
    std::int64_t filteredVersion_ = 0;
    bool filteredFailed_ = false; // the filtered list's page could not be read
    std::uint64_t searchGeneration_ = 0;
    std::uint64_t landedPages_ = 0;
    ImageImportHandle imageImportTask_;
    // Background steps hold this weakly: a store that is gone makes them end without effect.
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
    PendingWrites pending_;
    TextWrites textWrites_;
    LargeCopies largeCopies_;
    // Set while an edited text is written on the worker; a landing of another is stale.
    std::shared_ptr<char> textWrite_;
    PendingImages pendingImages_;
    MountTable mounts_ = MountTable::system();
    bool imagesHeldReported_ = false;
    // Set while held images' files are written in the background; a landing of another is stale.
    std::shared_ptr<char> heldImageWrite_;
    std::optional<StorageFaultKind> reportedFault_;
    std::vector<StorageNotice> heldNotices_;
    std::function<void(const StorageNotice&)> noticeHandler_;
    bool retryScheduled_ = false;
    int checkpointsApart_ = 0; // background copies of the log still due
    bool integrityCheckRunning_ = false;
    int busyTimeout_ = SQLiteHistoryDatabase::defaultBusyTimeoutMilliseconds;
    Connection itemsChanged_;
    Connection foldersChanged_;
    std::deque<std::shared_ptr<FileBatch>> fileBatches_;
    // Last, so it shuts first: the store's end waits for a background read of its database.
    BackgroundGate gate_;
};

} // namespace tandle
