#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "core/model/ItemCategory.h"
#include "core/model/SourceGroup.h"
#include "core/storage/FullText.h"
#include "core/storage/HistoryWriter.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/storage/SearchIndexCheck.h"
#include "core/store/BackgroundGate.h"
#include "core/store/HistoryFilter.h"
#include "core/store/ImageCandidate.h"
#include "core/store/ImageImportTask.h"
#include "core/store/MountTable.h"
#include "core/store/QueuedPage.h"
#include "core/store/QueuedRows.h"
#include "core/store/SearchProgress.h"
#include "core/store/StorageNotice.h"
#include "core/store/UnfinishedCopy.h"
#include "core/support/Published.h"

#include <chrono>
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
#include <utility>
#include <vector>

namespace tandle {

class Clock;
class Executor;

// The one observable model of the history, on the main thread. It publishes `items`, a window of
// the newest records (paged in 30 at a time, cut back to 150 on insertion), and `folders`, the
// tags oldest first. Beside the window it caches the first pages of one filter.
// Every change is made in memory at once and queued for the history's one writer
// (HistoryWriter), which writes it on a thread and a connection of its own; until it lands, the
// store answers for it from memory (QueuedRows) in lists, counts and searches alike. The main
// thread reads the file on a read-only connection and never takes its write lock.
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
    // True from a notice that the history can't be saved (every copy and change is then kept in
    // memory only, and lost at a quit) until what waited is written.
    Published<bool> notSaving{false};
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
    // The same for the counts (count, countUpTo, sourceCounts) read from the database.
    std::uint64_t countQueryCount() const { return countQueries_; }

    // Failures of the history file the user must be told of (HistoryStoreDurability.cpp): each
    // kind of refused write once, and an unusable file set aside. Notices from before the handler
    // was set (the opening) are handed to it as it is set.
    void setStorageNoticeHandler(std::function<void(const StorageNotice&)> handler);
    // What the file refused stays queued, shown, and is written again by the writer on its own
    // (after a short wait that grows to retryIntervalSeconds); this tries it now, and first
    // reopens a history opened read-only whose folder or file can be written again. True when
    // nothing waits.
    bool retryPendingWrites();
    // Changes not written to the file yet.
    std::size_t pendingWriteCount() const { return writer_ ? writer_->queuedCount() : 0; }
    // Runs `done` on the main queue once the changes made so far have reached the file (or the
    // file has refused them): for what measures the files (the storage overview).
    void whenWritten(std::function<void()> done) {
        writer_->whenTried([alive = std::weak_ptr<char>(lifetime_), done = std::move(done)] {
            if (!alive.expired())
                done();
        });
    }
    // Copied images whose file the images folder has not taken yet: shown, their bytes held in
    // memory up to a budget (the oldest go beyond it, and the user is told).
    std::size_t pendingImageCount() const;
    // The bytes of a held image, which stand in for its file until it is written; null for any
    // other record.
    std::shared_ptr<const ImageData> heldImage(const Uuid& id) const;
    // An image import has not ended yet (its record is still to be made).
    bool isImporting() const { return imageImportTask_ && !imageImportTask_->isFinished(); }
    // What the file refused of new copies (their texts and images) is held in memory up to this
    // many bytes; beyond it the oldest are let go, and the user is told.
    void setPendingImageBudget(std::size_t bytes) { heldBudget_ = bytes; }
    static constexpr std::size_t defaultHeldBudgetBytes = 96u * 1024u * 1024u;
    static constexpr double retryIntervalSeconds = HistoryWriter::retrySeconds;
    // Settings of the writer's connection, for tests: how long a write waits for another
    // program's lock, and a cap on the file's pages (a write past it fails as on a full disk).
    void setBusyTimeout(int milliseconds);
    void setPageLimit(std::int64_t pages);
    // What the main thread may spend reading the first page of a search before the rest is read
    // apart (mainThreadReadBudget), for tests.
    void setReadBudget(std::chrono::steady_clock::duration budget) {
        database_.setReadBudget(budget);
    }
    // How many rows the main thread counts at once before a count is read apart
    // (SQLiteHistoryDatabase::countedAtOnceRows), for tests.
    void setCountedAtOnceRows(std::int64_t rows) { database_.setCountedAtOnceRows(rows); }
    // Hands back the reading connection's page cache that no read holds.
    void releaseMemory() { database_.releaseMemory(); }
    std::int64_t databaseCacheBytes() const { return database_.cacheBytes(); }
    // Writes what waits, within `budget`, and closes the file, at the end of the process. What
    // could not be written is logged and told at the next start; a change still being written
    // when the budget has passed is left to end on its own thread (isStillWriting), and is not
    // told as lost if it is written after all.
    void close(std::chrono::milliseconds budget = endBudget);
    // A copy the program was still reading (or converting) when it ended is not in the
    // history: noted beside the history file, told at the next start as a change not saved.
    void noteCopyNotRead();
    static constexpr std::chrono::milliseconds endBudget{5000};
    // The change close() left running is still being written; the writer's connection closes
    // once it has ended.
    bool isStillWriting() const { return writer_ && writer_->isWriting(); }
    // Clean-up: removes the files in "images" that no row names (a write cut short by a kill).
    std::size_t removeUnnamedImageFiles();
    // What start-up leaves for after the first turn of the main queue: removeUnnamedImageFiles,
    // then the integrity check the opening owes (checkIntegrityInBackground).
    void scheduleStartUpUpkeep();
    // When the opening trusted the file without its full check, or the check was due (a run
    // that ended without its clean close: the main thread's opening never reads every page),
    // runs that check in the background on a connection of its own. A file found damaged is
    // opened again by the writer, after what it was writing: that opening checks it, moves it
    // aside unchanged, saves every readable row into a new history, tells the user and reloads
    // the window; what was copied meanwhile is written into the new file.
    void checkIntegrityInBackground();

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
    // The new text is shown at once (a large one by its beginning) and read from memory until the
    // writer has compared it with the stored one and written it. Taken by value: a large text
    // handed over with std::move is never copied on the main thread.
    void updateText(const ClipboardItem& item, std::string text);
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
    bool isSearchingApart() const { return searchApart_ && !searchApart_->spare; }
    // How far the filtered list's search came. One given up is read again once the filter or the
    // history changes, or the panels hide; drawing the list again does not start it over.
    SearchProgress searchProgress() const;
    // The same, once a cached list another program made stale has been asked for again: a key
    // that waits for the list then acts on the rows of the page that comes, not on a list read
    // anew while it acts.
    bool filteredListIsComing();
    // Counts the pages read apart that landed in the filtered list: a view that keeps its own
    // copy of the list reads it again when this moves.
    std::uint64_t landedPages() const { return landedPages_; }

    // Read-only questions (HistoryStoreQueries.cpp).
    std::vector<SourceGroup> groupedSearch(const std::string& query);
    // At a history counted apart (see count()), the groups are read apart too: the list given
    // last stands meanwhile (empty before the first), and `changed` tells when they are in.
    std::vector<SourceCount> sourceCounts();
    std::optional<ClipboardItem> item(const Uuid& id);
    std::int64_t totalCount() { return countWhole(std::nullopt, ItemCategory::all); }
    // Nothing while a figure is not known yet (a large history's first count, read apart).
    std::optional<std::int64_t> count(std::optional<ItemKind> kind, ItemCategory category,
                                      const std::optional<Uuid>& tagID = std::nullopt,
                                      const std::optional<std::string>& appBundleID = std::nullopt);
    // count() for a figure shown once rather than at every key (the storage page): counted at
    // once whatever the history's size.
    std::int64_t countWhole(std::optional<ItemKind> kind, ItemCategory category);
    // Counts are of what the views list: the file's rows and what waits in memory for it. The
    // views ask for them at every draw (a key typed into a search included): what count(),
    // countUpTo() and sourceCounts() read of the file is kept until the history changes or
    // another program changes the file. A history too large to count within a key's time is
    // counted apart: count() gives the figure it gave last for the same rows meanwhile (none
    // before the first, never 0), and `changed` tells when the count is in. countUpTo() is
    // count() without a kind, stopping at `atMost`, for a figure shown capped ("99+").
    std::int64_t countUpTo(std::int64_t atMost, ItemCategory category,
                           const std::optional<Uuid>& tagID = std::nullopt);
    std::int64_t countSource(const std::optional<std::string>& bundleID);
    // A held image can be copied: its bytes are at hand.
    bool canCopy(const ClipboardItem& item) const;
    std::optional<std::string> fullText(const ClipboardItem& item);
    // The item's complete text, or why there is none: never its listed beginning in its place
    // (HistoryStoreTexts.cpp).
    FullText wholeText(const ClipboardItem& item);
    // wholeText without holding the main thread: a cut record's text is read in the background;
    // `done` runs on the main queue, never before this returns, and not once the store is gone.
    // A row found gone leaves the lists first.
    void loadFullText(const ClipboardItem& item, std::function<void(FullText)> done);
    // A complete text of at least this size is never read whole on the main thread.
    static constexpr std::int64_t largeTextBytes = 256 * 1024;
    // Whether `item` is cut to its beginning and its stored text is large: a size read from
    // the row, not the text (HistoryStoreTexts.cpp).
    bool fullTextIsLarge(const ClipboardItem& item);
    // wholeText, holding the main thread only for a text that is not large: `done` runs during
    // the call, else on the main queue once loadFullText has read it; a row found gone leaves
    // the lists first either way.
    void withFullText(const ClipboardItem& item, std::function<void(FullText)> done);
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
    // The complete text's size in bytes, read without the text; nothing without a row.
    std::optional<std::int64_t> storedTextBytes(const ClipboardItem& item);
    // Changes whenever another program has changed the history file, as the writer found: a
    // text may then differ from what was read of it, though no record the store shows did (the
    // store's own changes are shown, and read back from memory, as they are made).
    std::int64_t outsideVersion() const { return writer_ ? writer_->outsideVersion() : 0; }
    const std::vector<CustomTag>& tags() const { return folders.get(); }

private:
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
        // Rows past the list's spare ones (readSpareApart), not a page the list waits for.
        bool spare = false;
    };
    // Readings of one page apart before the list is left as it is.
    static constexpr int maxAttemptsApart = 3;

    // Held by every operation that changes the history: observers hear of it once, when its
    // rows are written and its caches dropped, so what they read back is the final state.
    struct NotifyWhenDone {
        explicit NotifyWhenDone(HistoryStore& store)
            : filtered(store), items(store.items), folders(store.folders) {}
        // Ends last: a change that dropped the filtered list but left both lists as they were
        // (a search's row beyond the window starred, deleted or edited) is told all the same,
        // so that a view showing the search draws it anew.
        struct FilteredHold {
            explicit FilteredHold(HistoryStore& store);
            ~FilteredHold();
            FilteredHold(const FilteredHold&) = delete;
            FilteredHold& operator=(const FilteredHold&) = delete;
            HistoryStore& store;
            std::uint64_t announcedBefore;
        } filtered;
        Published<std::vector<ClipboardItem>>::Hold items;
        Published<std::vector<CustomTag>>::Hold folders;
    };
    int notifyDepth_ = 0;
    bool filteredDropped_ = false;    // by a change under way
    std::uint64_t announcements_ = 0; // of either list

    // Queueing changes for the writer (HistoryStoreWrites.cpp). Each shows its row as it will be
    // in the queued rows until it lands.
    // A new record, written whole (its text, its image's bytes when its file is not written).
    // Taken by value: a text of many megabytes is moved, never copied, on the main thread.
    void queueRecord(ClipboardItem record, std::shared_ptr<const ImageData> heldImage = nullptr);
    // `fields` of a row as `state` has them (its state from now on, as a page lists it, with
    // its complete text when the change carries one).
    void queueFields(const ClipboardItem& state, ItemFields fields,
                     std::shared_ptr<const std::string> wholeText = nullptr);
    // Queues a change that writes the rows `ids` (one or several): each lands with it, and one of
    // several rows never takes it back for itself.
    HistoryWriter::ChangeId queueRowsChange(HistoryWriter::Change change, std::vector<Uuid> ids);
    // The row goes, with its image file once the row is gone.
    void queueDelete(ClipboardItem record);
    // A tag written (new or renamed) or deleted, its items untagged.
    void queueTag(const CustomTag& tag);
    // `untagged`: the file's rows that carried it, as they show from now on.
    void queueTagDeletion(const Uuid& tagID, std::vector<ClipboardItem> untagged);
    // One tag for many rows.
    void queueItemsFolder(const std::vector<ClipboardItem>& states,
                          const std::optional<Uuid>& tagID);
    // A clear: every queued change of the rows it takes (as the store shows them) is taken back
    // or written first, the rows it spares are named, and nothing queued later goes before it.
    void queueClear(const ClearSelection& selection);
    // New file records of one copy, and the time and source of those stored, in one change.
    void queueFileRecords(std::vector<ClipboardItem> fresh, std::vector<ClipboardItem> moved);
    // Takes back the queued changes of a row that the file has never held, when none is being
    // written: nothing of it needs writing any more. False when one is on its way, or writes
    // other rows too.
    bool takeBackFresh(const Uuid& id);
    // Takes back a change not begun that writes this row alone.
    bool takeBackOwn(HistoryWriter::ChangeId change);
    // A row's state as the store shows it now, beyond the window too (nothing when it has none).
    std::optional<ClipboardItem> shownState(const Uuid& id);
    void landed(const Uuid& id, HistoryWriter::ChangeId change);
    // The counts, the groups and the filtered list are read again at the next draw, and the
    // window with the next look at the file.
    void readAgainAfterClear();
    void refused(const StorageFault& fault, HistoryWriter::ChangeId change);
    // The user has been told the history can't be saved, for `told`: the panels say so too.
    void tellNotSaving(StorageFaultKind told);
    void givenUp(const StorageFault& fault, HistoryWriter::ChangeId change);
    // Held payloads of refused new copies beyond the budget are let go, oldest first.
    void keepWithinHeldBudget();
    void wireWriter();

    std::optional<ClipboardItem>
    firstInWindow(const std::function<bool(const ClipboardItem&)>& matches) const;
    // Brings a found record back to the top with the new source; false when none was found.
    bool bumpFound(const std::optional<ClipboardItem>& found,
                   std::optional<std::string>& sourceBundleID,
                   std::optional<std::string>& sourceAppName);
    void insert(ClipboardItem item);
    // The window's part of an insertion, for a record stored or held.
    void showInserted(ClipboardItem item);
    void bumpToTop(const ClipboardItem& existing, const Renewal& renewal);
    // Writes a record's new time and source (and an image's new path and size).
    void promote(const ClipboardItem& updated, const Renewal& renewal);
    void moveToTop(std::size_t index, const Renewal& renewal);
    void trimWindow();
    // Drops the filtered list and, for a change of the history, the counts kept.
    enum class KeptCounts { dropped, kept };
    void dropFilterCache(KeptCounts counts = KeptCounts::dropped);
    // A row put on top of the history (a copy, or one copied again): the filtered list takes it
    // in place, as its first page would list it, rather than being read again, which at a large
    // history sorts every row of a chosen application on the main thread. A search's list, or
    // one not read whole, is dropped as for any change.
    void showOnTopOfFilter(const ClipboardItem& top) { showRowInFilter(top.id, top); }
    // The same for any change of one row, `now` its state from now on (nothing: gone): the row
    // takes its place in the filtered list, or leaves it, and the list keeps its length from the
    // rows read past it (filteredSpare_), as a read of it would give it. Counts kept are dropped.
    void showRowInFilter(const Uuid& id, const std::optional<ClipboardItem>& now);
    // showRowInFilter with the state a change just queued gives the row.
    void showQueuedRowInFilter(const Uuid& id);
    // Whether the filtered list takes a change in place (showRowInFilter) rather than being read
    // again: a list without a search, read whole, as the file has it now.
    bool filterTakesRowsInPlace();
    // How many rows a read of the filtered list asks for: a page, and for a list without a search
    // the spare rows past it.
    std::size_t readLimit(const Filter& filter) const {
        return filter.query.empty() ? pageSize + spareRows : pageSize;
    }
    // Puts what a read of `limit` rows gave (newest first) into the filtered list, after what it
    // shows when `append`; the rows past a page become its spare rows.
    void takeIntoFilter(std::vector<ClipboardItem> rows, std::size_t limit, bool append);
    // The spare rows of the list run low before the end of its rows: the next ones are read apart,
    // while the list goes on taking changes in place.
    void readSpareApart();
    // The rows read apart past the spare ones join them, as the changes made meanwhile leave them.
    void landSpareRows(std::vector<ClipboardItem> page, const ClipboardItem& after);
    bool isUnlimited() const { return cap_ == noLimit; }
    std::optional<std::size_t> windowIndex(const Uuid& id) const;
    // The whole text of a row the store holds in memory ahead of the file; null when the file's
    // text stands.
    const std::string* textAhead(const Uuid& id) const;
    std::shared_ptr<const std::string> textOnItsWay(const Uuid& id) const;
    // Whether the complete text of `current` is `text`, read only when their sizes are equal.
    bool storedTextEquals(const ClipboardItem& current, const std::string& text);
    void showEditedText(const Uuid& id, const std::string& text);

    // Pages (HistoryStorePaging.cpp): the file's, without the rows the queue answers for, with
    // the queued rows the filter keeps put in their place.
    std::vector<ClipboardItem> fetchPage(const Filter& filter, const ClipboardItem* olderThan,
                                         const ClipboardItem* newerThan);
    PageAttempt fetchPageWithinBudget(const Filter& filter, const ClipboardItem* olderThan,
                                      std::size_t limit = pageSize);
    PageRequest pageRequest(const Filter& filter, const ClipboardItem* olderThan,
                            const ClipboardItem* newerThan, std::size_t limit = pageSize) const;
    // The rows on their way that a page of `filter` past the cursor keeps, each with what a
    // search compares of it. A complete text of largeTextBytes or more is read from the file
    // only with `readLarge`; without it, rows whose match rests on one go to `undecided`.
    std::vector<queuedPage::Candidate>
    queuedCandidates(const Filter& filter, const ClipboardItem* olderThan,
                     const ClipboardItem* newerThan, bool readLarge,
                     std::vector<queuedPage::Candidate>* undecided);
    // Reads the page on another thread; it lands in the filtered list on the main queue.
    void readPageApart(const Filter& filter, const ClipboardItem* olderThan);
    // Starts the reading of searchApart_ on the database's current reader.
    void startReadingApart();
    void landPageApart(std::uint64_t generation, std::optional<std::vector<ClipboardItem>> page);
    // The page read apart will not be shown (the filter or the history changed).
    void stopReadingApart();
    // The cached filtered list is to be read again: another program changed the file since.
    bool filteredIsStale();
    // What the filtered list shows while its first page is read apart.
    static std::vector<ClipboardItem> shownWhileReadingApart(PageAttempt attempt);
    void loadNewestPage();
    // The window read anew: the newest page, or with a cap the whole history.
    void loadWindow();
    void removeImageFile(const std::string& imageFilename) const;
    std::vector<ImageCandidate> imageCandidates(std::int64_t byteCount);
    std::optional<ClipboardItem> findDuplicateImage(const ImageData& data);
    ClipboardItem imageRecord(const Uuid& id, std::int64_t byteCount, Renewal renewal) const;
    void startImageImport(const std::shared_ptr<ImageImport>& import);
    void compareImageImport(const std::shared_ptr<ImageImport>& import,
                            const std::optional<Uuid>& match);
    void finishImageImport(const std::shared_ptr<ImageImport>& import, const Uuid& id, bool written,
                           int systemErrno);
    // Keeps an image whose file could not be written (the write's error number): shown, its
    // bytes queued with its row, the file written by the writer first.
    void holdImage(ClipboardItem record, std::shared_ptr<const ImageData> data, int systemErrno);
    void startFileBatch(const std::shared_ptr<FileBatch>& batch);
    void readNextFileSlice(const std::shared_ptr<FileBatch>& batch);
    void landFileSlice(const std::shared_ptr<FileBatch>& batch, std::vector<ClipboardItem> slice,
                       bool last);
    // Ends the copies of many files still arriving that the clear takes: the rest of them is
    // not recorded.
    void dropFileBatches(const ClearSelection& clear);
    // At the end of the store: a copy of many files still arriving is cut short there. What was
    // saved of it is logged and noted beside the history file, for the next start to tell.
    void noteUnfinishedCopies();
    // At the start: tells of a copy the last run cut short, once.
    void tellOfUnfinishedCopy();
    // Puts records of one copy (newest first) into the window; false when it did not change.
    bool showFiles(std::vector<ClipboardItem> slice, const Renewal& renewal);
    void migrateLegacyJSON();
    // Whether the file an item names has gone from a file system that is there.
    bool isMissing(const ClipboardItem& item, const std::string& path);
    void notify(StorageNotice notice);
    // Opens the history file for the writer and the main thread's reading, logging `failure`
    // with the cause, and tells of a file set aside (HistoryStoreDurability.cpp).
    void openHistoryFile(const std::string& failure);
    // What the writer's opening found, told on the main thread: a file set aside (and how many
    // records `kept` of the session's list it saved into the new one), a read-only folder or
    // file, and the logs it set aside (in the file's notice when there is one: one toast shows
    // at a time).
    void tellOfOpening(const std::optional<DatabaseError>& error,
                       const std::optional<HistoryRecovery>& recovery,
                       SQLiteHistoryDatabase::ReadOnly readOnly, std::int64_t kept,
                       const std::vector<std::filesystem::path>& setAsideLogs);
    // The main thread's connection, opened on `file` (the writer's: see
    // SQLiteHistoryDatabase::openedFile).
    void reopenReader(SQLiteHistoryDatabase::ReadOnly readOnly, bool indexTrusted,
                      std::optional<historyFile::FileNumber> file);
    // A history opened read-only whose folder takes files again, or whose file can be written
    // again, is opened for writing by the writer and loaded anew, so that what waits can be
    // written. Looked at with each retry of the writer while changes wait (so a reopening that
    // finds it read-only still waits for the next, as long as it grows), and at the end
    // (`ending`: no read follows).
    void reopenForWriting(bool ending = false);
    // The shared memory a read-only opening mapped is mapped anew only once every connection of
    // the process has let it go: the writer lets go of the file, the reader is opened again
    // (now the first), and the writer then opens the file again.
    void reopenOnFreshSharedMemory();
    // The writer opens the history file again (a damaged file found, a folder writable again,
    // another file put at the history's path), after what it is writing and before what is
    // queued after.
    void reopenByWriter(const std::string& failure, std::vector<ClipboardItem> shown);
    // The reopening could not keep the history open (no room): tells the user once, and tries
    // again after a while.
    void waitToKeepHistory(const HistoryRecovery& recovery);
    void integrityChecked(IntegrityResult result);
    // Has the writer make the search index the opening left to it anew, before any change.
    void remakeSearchIndexFirst();
    // Compares the search index with every row on a connection of its own, when the opening
    // could not vouch for it; the writer takes the verdict in.
    void compareSearchIndexInBackground();
    // Starts the background check; at most one at a time.
    void runIntegrityCheck();
    void removeFromWindow(const std::function<bool(const ClipboardItem&)>& selected);
    // A row another program deleted, found so by a read: out of the lists, nothing written.
    void forgetGoneRow(const Uuid& id);
    std::filesystem::path imagesDirectory() const { return root_ / "images"; }

    std::filesystem::path root_;
    std::int64_t cap_;
    Executor& executor_;
    Clock& clock_;
    // The writer's connection (its thread's alone once open) and the main thread's.
    SQLiteHistoryDatabase writerDatabase_;
    SQLiteHistoryDatabase database_;
    std::unique_ptr<HistoryWriter> writer_;
    QueuedRows queued_;
    bool hasOlderItems_ = false;
    bool hasNewerItems_ = false;
    std::optional<Filter> activeFilter_;
    std::vector<ClipboardItem> filteredItems_;
    bool filteredHasOlderItems_ = false;
    bool filteredHasNewerItems_ = false;
    // The rows read past the filtered list without a search, in its order, for a row that leaves
    // it; `filteredSpareEnds_`: no row of the filter lies past them. `filteredLength_`: how many
    // rows the list shows while it has them (what was read of it, or every row once it ends).
    static constexpr std::size_t spareRows = pageSize;
    std::vector<ClipboardItem> filteredSpare_;
    bool filteredSpareEnds_ = false;
    std::size_t filteredLength_ = 0;
    // The rows changed in place while more spare rows are read apart, by their state from now on
    // (nothing: gone): the page read is brought up to them as it lands.
    std::vector<std::pair<Uuid, std::optional<ClipboardItem>>> changedWhileReadingSpare_;
    bool isLoadingMore_ = false;
    std::uint64_t pageQueries_ = 0;
    std::uint64_t countQueries_ = 0;
    std::optional<SearchApart> searchApart_;
    // The file as it was when the window's newest page and the filtered list's first were read:
    // other programs' changes the writer had found by then.
    struct FileVersion {
        std::int64_t outside = 0;
        bool outsideChangeSince(const FileVersion& read) const;
    };
    FileVersion fileVersion();
    std::int64_t seenReaderVersion_ = 0; // the reading connection's, when the writer last looked
    FileVersion windowVersion_;
    FileVersion filteredVersion_;
    bool searchFailed_ = false; // the filtered list's first page could not be read apart
    // The counts read, by what was counted. What waits in memory for the file is counted with
    // the file's rows that it leaves out, so that a change written meanwhile leaves a count as it
    // is: only a change of the history (dropFilterCache) or another program's changes it.
    struct KeptCount {
        std::optional<ItemKind> kind;
        ItemCategory category = ItemCategory::all;
        std::optional<Uuid> tagID;
        std::optional<std::string> appBundleID;
        std::int64_t atMost = noLimit;
        std::int64_t count = 0;
        std::uint64_t generation = 0; // of the kept counts it was read in
        bool counts(const KeptCount& other) const {
            return kind == other.kind && category == other.category && tagID == other.tagID &&
                   appBundleID == other.appBundleID && atMost == other.atMost;
        }
    };
    std::vector<KeptCount> keptCounts_;
    // The last figure of each count, kept through changes: what count() gives while one is
    // read apart. A count a change made stale lands here, not among the kept ones.
    std::vector<KeptCount> lastCounts_;
    // Counts read apart now, and the generation of the kept counts each began in (one a change
    // has made stale since lands as the last figure only).
    std::vector<std::pair<KeptCount, std::uint64_t>> countsApart_;
    std::uint64_t countsGeneration_ = 0;
    // Drops the counts kept (a change of the history).
    void dropKeptCounts();
    void keep(const KeptCount& wanted, std::int64_t counted);
    // Notes a figure as the last of its count, unless one read in a later generation is there.
    void noteLast(const KeptCount& counted);
    // The rows of `wanted` the queue answers for.
    std::int64_t heldRows(const KeptCount& wanted) const;
    // A count read at once, the file's rows and the queue's (`failed`: the file refused it).
    std::int64_t countRows(const KeptCount& wanted, bool* failed);
    // Starts a count of `wanted` apart (none when one runs already), `held` being the rows the
    // queue answers for that it counts now.
    void countApart(const KeptCount& wanted, std::int64_t held);
    void landCountApart(const KeptCount& wanted, std::uint64_t generation,
                        std::optional<std::int64_t> counted);
    std::optional<std::vector<SourceCount>> keptSourceCounts_;
    // The applications' groups given last, kept through changes, with the generation they were
    // read in: what sourceCounts() gives while they are read apart.
    std::optional<std::vector<SourceCount>> lastSourceCounts_;
    std::uint64_t lastSourceGeneration_ = 0;
    // The generation of the grouping read apart now, if one is; one at a time, as each reads
    // every row. `sourcesWanted_`: a later generation asked for its own meanwhile.
    std::optional<std::uint64_t> sourcesApart_;
    bool sourcesWanted_ = false;
    // The application id and name of each row the queue answers for.
    std::vector<std::pair<std::string, std::string>> heldSources() const;
    void groupSourcesApart();
    void landSourcesApart(std::uint64_t generation,
                          std::optional<std::vector<SourceCount>> counted);
    FileVersion countsVersion_;
    // Drops the counts kept once another program has changed the file since they were read.
    void dropCountsFromBefore();
    // The count of `wanted`, kept or counted with `count` (whose `failed` says the file refused
    // it: not kept then).
    std::int64_t keptCount(const KeptCount& wanted,
                           const std::function<std::int64_t(bool* failed)>& count);
    std::uint64_t searchGeneration_ = 0;
    std::uint64_t landedPages_ = 0;
    ImageImportHandle imageImportTask_;
    // Background steps hold this weakly: a store that is gone makes them end without effect.
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
    std::size_t heldBudget_ = defaultHeldBudgetBytes;
    MountTable mounts_ = MountTable::system();
    bool imagesHeldReported_ = false;
    std::optional<StorageFaultKind> reportedFault_;
    std::vector<StorageNotice> heldNotices_;
    std::function<void(const StorageNotice&)> noticeHandler_;
    // Why the writer opened the file read-only, if it did.
    SQLiteHistoryDatabase::ReadOnly readOnly_ = SQLiteHistoryDatabase::ReadOnly::no;
    bool reopening_ = false; // a reopening by the writer is queued
    // A reopening for writing found the history read-only still: logged once, not at each try.
    bool reopenedInVain_ = false;
    // The writer has let go of the file so the shared memory is mapped anew; its reopening is
    // queued once the reader has opened again (reopenOnFreshSharedMemory).
    bool sharedMemoryLetGo_ = false;
    // The history open could not be kept when another file was put at its path: told once, and
    // tried again when the retry is due.
    bool keepWaitTold_ = false;
    bool keepRetryDue_ = false;
    bool integrityCheckOwed_ = false;
    bool indexBuildOwed_ = false; // by the last opening
    bool indexCheckOwed_ = false; // the index waits to be compared with every row
    std::shared_ptr<SearchIndexCheck> indexCheck_;
    bool integrityCheckRunning_ = false;
    std::shared_ptr<IntegrityCheck> integrityCheck_;
    bool closed_ = false;
    Connection itemsChanged_;
    Connection foldersChanged_;
    std::deque<std::shared_ptr<FileBatch>> fileBatches_;
    // Queued changes that write several rows (a copy of many files, one tag for many items): no
    // row takes them back for itself.
    std::unordered_set<HistoryWriter::ChangeId> manyRowChanges_;
    // Last, so it shuts first: the store's end waits for a background read of its database.
    BackgroundGate gate_;
};

} // namespace tandle
