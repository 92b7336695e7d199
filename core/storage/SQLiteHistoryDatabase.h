#pragma once

#include "core/model/ClipboardItem.h"
#include "core/model/CustomTag.h"
#include "core/model/ItemCategory.h"
#include "core/model/ItemKind.h"
#include "core/storage/ClearSelection.h"
#include "core/storage/DatabaseError.h"
#include "core/storage/FileLook.h"
#include "core/storage/HistoryRecovery.h"
#include "core/storage/IntegrityCheck.h"
#include "core/storage/ItemFields.h"
#include "core/storage/LogCopier.h"
#include "core/storage/LogMark.h"
#include "core/storage/LogOwner.h"
#include "core/storage/PageSearch.h"
#include "core/storage/PinnedFile.h"
#include "core/storage/QueueMask.h"
#include "core/storage/ReadDeadline.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/SearchReader.h"
#include "core/storage/SessionRecord.h"
#include "core/storage/Statement.h"
#include "core/storage/StorageFault.h"
#include "core/storage/TextHead.h"
#include "core/support/Date.h"
#include "core/support/Uuid.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

struct sqlite3;

namespace tandle {

// Items of one source application, for the per-application counts.
struct SourceCount {
    std::string bundleID;
    std::string name;
    std::int64_t count = 0;
    friend bool operator==(const SourceCount&, const SourceCount&) = default;
};

// Rows removed by clearUnprotected and the image files they named.
struct ClearUnprotectedResult {
    std::int64_t count = 0;
    std::vector<std::string> imageFilenames;
    bool written = true; // false when the deletion failed
};

// What one slice of the writer's upkeep did (runUpkeepSlice).
struct UpkeepSlice {
    bool more = false;   // more upkeep is owed
    bool failed = false; // the file refused it (locked, full): try again later
    // A build of the search index ended: whether searches may trust the index now.
    std::optional<bool> indexSettled;
};

// The history file "history.sqlite3": tables `items` and `folders`. Two of these serve the
// store: the writer's (open(): it makes, migrates, recovers and writes the file, on the writer's
// thread alone once open) and the main thread's (openReader(): a read-only connection that never
// takes the file's write lock). Every operation holds one mutex for its whole body: operations
// never interleave. After a failed opening every operation gives its empty result. `delete` is
// spelled deleteItem. Every write says whether it reached the file; lastFault() tells why the
// last one did not.
class SQLiteHistoryDatabase {
public:
    // Marks a history file as ours in its header ("Tndl").
    static constexpr std::int32_t applicationID = 0x546E646C;
    // How long a write waits for another connection's lock before it fails.
    static constexpr int defaultBusyTimeoutMilliseconds = 3000;

    explicit SQLiteHistoryDatabase(std::filesystem::path fileURL); // touches no file
    ~SQLiteHistoryDatabase();                                      // closes
    SQLiteHistoryDatabase(const SQLiteHistoryDatabase&) = delete;
    SQLiteHistoryDatabase& operator=(const SQLiteHistoryDatabase&) = delete;

    // How long a file that a clean close left unchanged is trusted without a full check.
    static constexpr std::int64_t checkIntervalSeconds = 7 * 24 * 3600;

    // Creates the folder, opens the file, sets the pragmas, creates and migrates the schema.
    // Nothing on success; the folder's error or "SQLiteHistoryDatabase" code 1 on failure.
    // A file that is not a history of ours (or fails its integrity check) is first moved aside
    // unchanged and a new one started, filled with what could still be read of a damaged one.
    // The full integrity check runs here unless the last session closed cleanly, nothing has
    // changed the file since, no damage was met in it, and it passed a check within
    // checkIntervalSeconds; otherwise the check is owed (integrityCheckOwed). With
    // `IntegrityCheckAt::apart` a check that is due is owed as well instead of run here: the
    // caller (the main thread, whose opening of a large file must not wait for a read of every
    // page) has it run on a connection apart and acts on its verdict (recordIntegrity, then a
    // reopening, which checks the file here as it has been found damaged).
    // With `IndexRemakeAt::writer`, a search index of an earlier format (or none) in a history
    // of more rows than an opening indexes at once is not made anew here either: dropping it and
    // listing every row takes seconds in a large history. It is owed (searchIndexRemakeOwed),
    // and the caller has the writer make it (remakeOwedSearchIndex) before any change it writes;
    // searches compare every row meanwhile.
    enum class IntegrityCheckAt { opening, apart };
    enum class IndexRemakeAt { opening, writer };
    std::optional<DatabaseError> open(IntegrityCheckAt check = IntegrityCheckAt::opening,
                                      IndexRemakeAt remake = IndexRemakeAt::opening);
    // Why the writer's connection takes no writes (openedReadOnly), if it does not.
    enum class ReadOnly {
        no,
        // The folder takes no new file (a read-only mount, an immutable folder): SQLite's log
        // cannot be made beside the file, which is opened as it stands, without its log.
        folder,
        // The file, or its log beside it, cannot be written (another owner, an immutable file,
        // a read-only file): SQLite opens it read-only without saying so; it is read with its
        // log, and nothing is migrated, marked, recorded, indexed or folded.
        file,
        // The same, for the shared-memory file beside it ("-shm"): SQLite maps it read-only
        // for every connection of the process for as long as one of them has it open, so the
        // history is opened for writing only once all of them have let it go
        // (closeForReopening, reopenReaderAsItIs).
        sharedMemory,
    };
    // Opens the file for reading only, as the writer's connection has it open (`writer`: a
    // history whose folder takes no file is read as it stands), trusting the search index as the
    // writer found it. Nothing is made, checked or written. With `file`, the writer's (see
    // openedFile()), it and its search reader open the path only while it names that file.
    std::optional<DatabaseError>
    openReader(ReadOnly writer, bool indexTrusted,
               std::optional<historyFile::FileNumber> file = std::nullopt);
    bool isReader() const { return reader_; }
    // The reader's connection (and its search reader) closed and opened again as they are, on
    // the file the writer had: the process then maps the shared-memory file anew.
    std::optional<DatabaseError> reopenReaderAsItIs();
    // The writer's connection let go of the file, before it is opened again (open()): what
    // the opening found is kept meanwhile, and every write fails as on a file not open.
    void closeForReopening();
    // The shared-memory file beside the history ("-shm").
    std::filesystem::path sharedMemoryPath() const;
    // Closes; a clean close of the writer's records the file as it leaves it (see SessionRecord).
    // The writer's connection, the last to close, folds its log into the file whatever its
    // length, as SQLite does: the file then holds the whole history alone. Like open(), it first
    // keeps the history it has open when another file has been put at its path (fileReplaced):
    // SQLite would fold the log into the file no path names any more.
    void close();
    // Any thread: while set, what the writer's connection runs fails at its next steps or while
    // it waits for another's lock (its transaction rolls back); cleared, work goes on.
    void stopWork(bool stop);
    // The writer's: the path no longer names the file its connection has open (another file was
    // renamed over it, or it was removed). Everything written since lives only in the file open:
    // the next open() or close() copies it whole to the path, the other file set aside
    // (recovery(): damaged, not a database, foreign, or a history that passes its check).
    bool fileReplaced() const;
    // The file the connection opened at the path: the writer's own, or the one a reader was
    // opened for. Connections apart open it through this (PinnedFile).
    PinnedFile openedFile() const;
    // Logs the last opening found beside a file they were not written for (a run that ended
    // while another file stood at the history's path, or one put there after it), set aside
    // whole with the changes they hold, or one the last end set aside while its history waited
    // to be kept: where each is now.
    std::vector<std::filesystem::path> setAsideLogs() const;
    // The opening trusted the file without its full check: one on a connection apart is owed.
    bool integrityCheckOwed() const;
    // A check to run on another thread; close() and open() cancel it and wait for it to end.
    std::shared_ptr<IntegrityCheck> startIntegrityCheck();
    // The outcome of such a check: a pass is recorded; damage is recorded so that the next
    // opening checks the file again on its own connection and saves what it can.
    void recordIntegrity(IntegrityResult result);
    const std::filesystem::path& fileURL() const { return fileURL_; }
    // What the last opening did with an unusable file; nothing when the file was fine.
    const std::optional<HistoryRecovery>& recovery() const { return recovery_; }
    // The writer's connection was opened read-only (see ReadOnly): every write fails as on a
    // read-only file until the history is opened again once it can be written.
    ReadOnly openedReadOnly() const { return readOnly_; }
    // Whether the file's folder takes a new file now, tried for real: a history opened
    // read-only for its folder can then be opened again for writing.
    bool folderIsWritable() const;
    // Whether the file and its log can be written now, as the kernel and SQLite judge it (root,
    // an immutable file, a read-only mount, another owner), without changing them: a history
    // opened read-only for its file can then be opened again for writing.
    bool fileIsWritable() const;
    // Called the first time in a session that SQLite reports the file damaged while in use, on
    // the thread of that operation and inside it: the handler must not call the database.
    void setDamageHandler(std::function<void()> handler);
    // Whether searches are narrowed by the search index (else they compare every row). The
    // index is trusted once it is known to describe the file's rows. An opening of a file that
    // may have been changed behind the program's back (no clean close of ours left it as it is:
    // a crash, a copy, a restore, another program; or the index was not known to describe the
    // rows at that close) leaves it untrusted until it has been compared with every row, apart
    // (SearchIndexCheck.h): a file copied through SQL text numbers its rows anew, and its index is
    // then made anew and built by the upkeep. Rows listed for it and not indexed yet are compared
    // beside what it offers.
    bool hasSearchIndex() const;
    // The writer's: the index and the rows listed for it describe the file's rows together, so
    // a reading connection that compares the listed rows beside what the index offers may use
    // it (true while a build is owed, too; false while it waits for its comparison).
    bool searchIndexServesReads() const;
    // The reader's: what the writer found of the index (at its opening, at the end of a build).
    void setSearchIndexTrusted(bool trusted);
    // The writer's: the index waits to be compared with every row before it is trusted; and the
    // outcome of that comparison (an index that differs is made anew, to be built).
    bool searchIndexCheckOwed() const;
    void searchIndexCompared(bool describesRows);
    // The writer's: a build of the index is owed (a new index, one made anew, more rows changed
    // at once than a change indexes, one still to be made anew): its upkeep does it a slice at a
    // time.
    bool searchIndexBuildOwed() const;
    // The writer's: the opening left the index to be made anew (IndexRemakeAt::writer), and
    // makes it now, empty with every row listed for the build: true once nothing is owed.
    bool searchIndexRemakeOwed() const;
    bool remakeOwedSearchIndex();
    // The writer's: one slice of its upkeep, a transaction of about 25 ms at most: rows listed
    // for the search index (and long values' pieces) indexed, else the log copied into the file
    // once it has grown past SQLite's usual size.
    UpkeepSlice runUpkeepSlice();
    // The writer's: the upkeep copies the log into the file through `runApart` (a task for a
    // background thread), not on the writer's thread. During a build, once the log has grown
    // past SQLite's usual size, it is handed over while the build goes on, and what the build
    // committed meanwhile copied on the writer's thread once the copy has ended, the log cut to
    // nothing when no reader needs it: it stays about that size however long the build.
    void copyLogApart(std::function<void(std::function<void()>)> runApart);
    // What folding the log between uses did (foldLog).
    enum class LogFold {
        done,      // the log is empty on disk, every frame in the file (or nothing to fold)
        shortLeft, // the log is short and was left as it is (FoldReach::longLog)
        copying,   // a copy apart is under way: fold again once it has ended
        heldBack,  // a reader still needs frames of the log: fold again later, with `retry`
    };
    // Which log a fold takes on.
    enum class FoldReach {
        longLog, // foldFrames or more, or larger than foldBytes on disk: right after a burst
        anyLog,  // whatever its length: once the writer has been idle a while
    };
    // The writer's, when it is idle (nothing queued, its upkeep done) and the log is one that
    // `reach` takes: copies the log's frames into the file apart (copyLogApart), then empties
    // the log on disk once no reader needs it, never waiting for a lock: the close then finds
    // nothing to fold. A copy a reader held back is begun again only with `retry`. Once begun,
    // a fold goes on until the log is empty; the first after an opening takes a log of any
    // size. Nothing without a thread to copy apart.
    static constexpr int foldFrames = 256;
    static constexpr std::uintmax_t foldBytes = 2 * 1024 * 1024;
    LogFold foldLog(bool retry, FoldReach reach = FoldReach::longLog);
    // How long a write waits for another connection's lock: applies now and at later openings.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const;
    // Caps the file at `pages` pages (SQLite's max_page_count) for this connection: a write that
    // needs more fails as on a full disk. Tests reach "disk full" with it.
    void setPageLimit(std::int64_t pages);
    // Frees the page cache's pages that no statement holds; they are read again from the file
    // when needed. Called once start-up is done and when memory is trimmed.
    void releaseMemory();
    // Bytes the connection's page cache holds now.
    std::int64_t cacheBytes() const;
    // Why the most recent failed write failed (kept until the next failure).
    std::optional<StorageFault> lastFault() const;
    // Every image file name the rows name; nothing when the table cannot be read.
    std::optional<std::vector<std::string>> allImageFilenames();
    // Whether the row with the id `id` (as stored) names the image file `filename`: a lookup by
    // key, where allImageFilenames reads the whole table.
    bool rowNamesImageFile(std::string_view id, std::string_view filename);

    // Reading items. Pages come newest first, without OCR text; a page text holds at most 500
    // characters and isTextTruncated is set whenever the stored text is longer than it. The
    // reads that take a QueueMask leave out the rows it names (see there).
    std::vector<ClipboardItem> fetchPage(std::int64_t limit, const std::optional<std::string>& app,
                                         const std::optional<Uuid>& tag, ItemCategory category,
                                         std::string_view searchQuery,
                                         const std::optional<ClipboardItem>& olderThan,
                                         const std::optional<ClipboardItem>& newerThan,
                                         const QueueMask* mask = nullptr);
    // The same page within the main thread's budget (PageReach::withinBudget): a search that
    // needs rows the index has not taken in yet, long rows past the budget, or more time than
    // mainThreadReadBudget, gives only the page's first rows found without them, and the page is
    // to be read apart (searchReader).
    PageAttempt fetchPageWithinBudget(const PageRequest& request);
    // The time such a page may take (mainThreadReadBudget unless set; tests set their own).
    void setReadBudget(std::chrono::steady_clock::duration budget);
    PageAttempt fetchPageWithinBudget(std::int64_t limit, const std::optional<std::string>& app,
                                      const std::optional<Uuid>& tag, ItemCategory category,
                                      std::string_view searchQuery,
                                      const std::optional<ClipboardItem>& olderThan,
                                      const std::optional<ClipboardItem>& newerThan) {
        return fetchPageWithinBudget(
            PageRequest::make(limit, app, tag, category, searchQuery, olderThan, newerThan));
    }
    // The page read whole (PageReach::whole) here, whatever it costs; nothing when a statement
    // it rests on failed. For a search apart that cannot be read on a connection of its own.
    std::optional<std::vector<ClipboardItem>> fetchWholePage(const PageRequest& request);
    // Reads whole pages on a connection of its own for a background thread; null while the
    // file is not open. close() and open() close it (a search running then gives nothing).
    std::shared_ptr<SearchReader> searchReader() const;
    std::vector<ClipboardItem> fetchAll();
    std::optional<ClipboardItem> fetch(const Uuid& id);
    // Changes whenever another connection (another program, a task of ours apart) has committed
    // a change to the file since it was last asked; 0 without a file.
    std::int64_t outsideVersion();
    // The item as a page lists it: its text cut to 500 characters, no OCR text.
    std::optional<ClipboardItem> fetchListed(const Uuid& id);
    // Whether a row with this id is stored (read by its key, nothing decoded).
    bool contains(const Uuid& id);
    // `failed`, when given, tells a read the file refused (an I/O error) from a row not there.
    std::optional<ClipboardItem> fetchText(std::string_view text, const QueueMask* mask = nullptr,
                                           bool* failed = nullptr);
    std::optional<ClipboardItem> fetchFile(std::string_view filePath,
                                           const QueueMask* mask = nullptr, bool* failed = nullptr);
    std::vector<ClipboardItem> fetchFiles(bool* failed = nullptr); // every file row
    std::vector<ClipboardItem> fetchImages(std::int64_t byteCount, const QueueMask* mask = nullptr);
    std::optional<std::string> fetchFullText(const Uuid& id);
    // The first `characters` characters of the item's stored text, read without the rest of it;
    // nothing when the row is gone or has no text.
    std::optional<TextHead> fetchTextHead(const Uuid& id, std::size_t characters);
    // The stored text's size in bytes, read without the text; nothing as for fetchTextHead.
    std::optional<std::int64_t> storedTextBytes(const Uuid& id);
    // At most `bytes` bytes of the item's stored text from byte `offset` (a piece may end inside
    // a character), with the stored text's size; nothing as for fetchTextHead. A large text read
    // a piece at a time leaves the queue to other operations in between.
    struct TextPiece {
        std::string bytes;
        std::int64_t storedBytes = 0;
    };
    std::optional<TextPiece> readTextPiece(const Uuid& id, std::int64_t offset, std::size_t bytes);

    // Writing items (the writer's connection).
    bool insert(const ClipboardItem& item);
    // All or nothing, in one transaction: false when any row failed (nothing is then stored).
    bool insertBatch(const std::vector<ClipboardItem>& items);
    // A copy of files, all or nothing in one transaction: each of `moved` takes its new date and
    // source (one deleted meanwhile is inserted anew, unstarred and untagged), and `fresh` is
    // inserted. False when any of it failed (nothing is then stored).
    bool recordFiles(const std::vector<ClipboardItem>& fresh,
                     const std::vector<ClipboardItem>& moved);
    // What an update of fields did: wrote the row, found none (deleted meanwhile), or failed.
    enum class Promotion { moved, absent, failed };
    // Writes `fields` of the row with `values`' id from `values`, nothing else of it; absent when
    // no such row is stored.
    Promotion updateFields(const ClipboardItem& values, ItemFields fields);
    bool toggleFavorite(const Uuid& id, bool isFavorite);
    bool updateText(const Uuid& id, std::string_view text);
    bool updateOCRText(const Uuid& id, std::string_view text);
    bool clearOriginalPath(const Uuid& id);
    bool deleteItem(const Uuid& id);

    // The device (st_dev) a file item's file was on when it was recorded, kept in the table
    // `file_devices`; nothing for items recorded before it was kept.
    static const char* const fileDevicesTable;
    bool recordFileDevices(const std::vector<std::pair<Uuid, std::int64_t>>& devices);
    std::optional<std::int64_t> fileDevice(const Uuid& id);

    // Tags (table `folders`).
    std::vector<CustomTag> fetchAllFolders();
    bool insertFolder(const CustomTag& tag);
    bool updateFolder(const Uuid& id, std::string_view name);
    bool deleteFolder(const Uuid& id); // its items keep living, untagged
    bool setItemFolder(const Uuid& itemID, const std::optional<Uuid>& tagID);
    bool setItemsFolder(const std::vector<Uuid>& itemIDs, const std::optional<Uuid>& tagID);

    // Counts and source applications (a bundle id of nothing means items without a source).
    // `failed`, when given, tells a count the file refused (0 then) from one of nothing.
    std::int64_t count(const std::optional<ItemKind>& kind, const std::optional<std::string>& app,
                       const std::optional<Uuid>& tag, ItemCategory category,
                       const QueueMask* mask = nullptr, bool* failed = nullptr);
    // The same count, but no higher than `atMost`: reads at most that many rows.
    std::int64_t countUpTo(std::int64_t atMost, const std::optional<std::string>& app,
                           const std::optional<Uuid>& tag, ItemCategory category,
                           const QueueMask* mask = nullptr, bool* failed = nullptr);
    std::int64_t countSource(const std::optional<std::string>& sourceBundleID,
                             const QueueMask* mask = nullptr);
    std::vector<SourceCount> sourceCounts(const QueueMask* mask = nullptr, bool* failed = nullptr);
    // A count of every row is for a thread apart (countStoredApart): the file holds more rows
    // than the main thread counts within its budget. Told by the span of its rowids, which
    // SQLite finds without a scan.
    bool countsApart();
    // The rows counted at once (countedAtOnceRows unless set; tests set their own).
    void setCountedAtOnceRows(std::int64_t rows);
    // About a millisecond of counting on a current processor, ten on a slow one under load.
    static constexpr std::int64_t countedAtOnceRows = 50'000;
    // Of the rows with these ids that are stored: the id, kind, favourite flag, tag and source,
    // no text; for telling which the file holds and in what state (a count of it set against
    // what waits in memory).
    std::vector<ClipboardItem> storedStates(const std::vector<Uuid>& ids);
    std::vector<std::string> imageFilenames(const std::optional<std::string>& sourceBundleID);
    bool clearSource(const std::optional<std::string>& sourceBundleID);

    // Bulk deletion; only the "unprotected" ones spare favourites and tagged items.
    bool clearAll();
    // Deletes, in one transaction, the rows `selection` takes as they are now except those with
    // the ids `spared`, and the rows with the ids `taken`; the image files those rows named, or
    // nothing when the file refused it (nothing is then deleted).
    std::optional<std::vector<std::string>> clearRows(const ClearSelection& selection,
                                                      const std::vector<Uuid>& spared,
                                                      const std::vector<Uuid>& taken);
    // Deletes those of the rows with these ids that `selection` takes as they are now.
    bool deleteSelected(const std::vector<Uuid>& ids, const ClearSelection& selection);
    std::int64_t unprotectedCount(const QueueMask* mask = nullptr);
    ClearUnprotectedResult clearUnprotected();
    std::vector<std::string> imageFilenames(Date olderThan);
    // The ids of the rows a clear would take now (for the clean-up's answer).
    std::vector<Uuid> selectedIds(const ClearSelection& selection, const QueueMask* mask = nullptr);
    std::vector<Uuid> pruneOlderThan(Date date);
    bool pruneToCapacity(std::int64_t count);

private:
    // `expected`: the file the connection must hold (else it is closed at once, having read
    // nothing, and SQLITE_CANTOPEN returned with openedAnother set).
    int openConnection(const std::optional<historyFile::FileLook>& expected = std::nullopt,
                       bool* openedAnother = nullptr);
    // Opens the file for reading only, trusting that nothing changes it while it is open.
    int openReadOnlyConnection();
    // Whether the connection just opened can write the file and its log, asked of it.
    bool connectionTakesWrites();
    // The connection takes no writes: the history is read as it stands (ReadOnly::file, or
    // ReadOnly::sharedMemory when only the shared-memory file refuses). `before`: the mode of
    // the opening before this one, logged only when it differs.
    void keepReadOnlyFile(ReadOnly before);
    // The kernel refuses to let the shared-memory file be written (it exists and is immutable,
    // read-only for us, on a read-only mount).
    bool sharedMemoryRefusesWrites() const;
    // On a connection that writes nothing: whether the index serves searches as it is found.
    bool searchIndexServesAsFound();
    void createSchemaAndMigrate();
    void createFileDevices();
    void markAsOurs();
    // Whether the opening must run the full check (see open()); takes the date of the last one.
    bool checkIsDueAtOpening(const std::optional<historyFile::SessionRecord>& previous);
    // Whether the last session left the file as it is, with its search index known to describe
    // its rows. Asked before the opening's connection touches the file.
    bool searchIndexVouchedFor(const std::optional<historyFile::SessionRecord>& previous) const;
    void writeSessionRecord(bool open, bool searchIndexTrusted = false);
    // Cancels the integrity check and the search reader and waits for them to end.
    void cancelBackgroundWork();
    void prepareSearchIndex();
    bool remakeOwedSearchIndexLocked();
    // Indexes the rows changed since the index was last brought up to date; false when it
    // cannot, and the search must compare every row.
    bool searchIndexIsCurrent();
    void searchIndexOutgrown();
    PageAttempt searchPageLocked(const PageRequest& request, PageReach reach);
    void replaceDamagedFile(const std::string& reason);
    bool fileReplacedLocked() const;
    // What fileReplaced() says is done here (see there); the connection is closed. Nothing when
    // the file open is still the one at the path. When the history open cannot be copied (no
    // room), the connection stays open, the path is left alone and keepWaiting_ is set.
    std::optional<HistoryRecovery> keepReplacedFileLocked();
    // The copy kept by keepReplacedFileLocked (or by a run a kill ended) put at the path, the
    // file there set aside (told by the result); `inPlace` false when the copy stays beside it.
    std::optional<HistoryRecovery> putKeptCopyInPlace(std::int64_t rows, bool* inPlace);
    // While the history open is kept from its path, the mark beside the path (LogMark.h) says
    // that the log there is not what the path holds: put or moved on (false when it cannot be
    // made), and removed once the log is gone from the path or is the path's file's again.
    bool markLogElsewhere(historyFile::LogMark::State state);
    void removeLogMark();
    std::optional<std::filesystem::path> logMark_;
    // At an opening, before SQLite opens the path (it reads the log beside it, and drops one
    // beside an empty file): a log written for another file than the one at the path (the
    // record of LogOwner.h says which, or an earlier version's mark) is set aside whole; a whole
    // copy a killed run kept is put in place. The marks go. False when a log that is not the
    // file's cannot be moved: the path must not be opened then.
    bool settleLogLocked();
    // The file at the path, made empty when nothing is there, recorded as the one the log beside
    // it is written for: before our connection writes a frame.
    void claimLogLocked();
    void recordLogOwnerLocked(const historyFile::LogOwner& owner);
    // After each of the writer's commits: a log begun (over) is recorded with the state it goes
    // on from, the file alone as it is then.
    void followLogLocked();
    // Before the log is copied into the file: the file's first page is written again (its change
    // counter moves on, nothing else), so that the state a whole fold leaves counts higher than
    // any the file had before; the record says a log begun over after it goes on from there.
    void prepareFoldLocked();
    // The record beside the file as this opening last wrote it.
    std::optional<historyFile::LogOwner> logOwner_;
    // The file the opening judged (the log beside it is its), or made: the one SQLite must open.
    std::optional<historyFile::FileLook> judged_;
    // The file's change counter when the last fold was prepared: while the file alone has not
    // moved on since, the page written then waits in the log and moves it on at the fold.
    std::optional<std::uint32_t> foldPreparedAt_;
    // The history's id (LogOwner.h) made when it has none, and recorded once the file holds it.
    void giveFileAnIdLocked();
    std::vector<std::filesystem::path> setAsideLogs_;
    // Whether the disk has room for a copy of the history open.
    bool roomForCopyLocked();
    // The end while the history waits to be kept: our log is set aside whole, the connection
    // closes, and the next opening tells where the log went.
    void setLogAsideAtEndLocked();
    // The history open waits for room to be kept (keepReplacedFileLocked): the path names
    // another file, and our log lies beside it.
    bool keepWaiting_ = false;
    bool keepNoRoom_ = false;
    // `moved`: rows promoted first, in the same transaction (see recordFiles).
    bool insertBatchLocked(const std::vector<ClipboardItem>& items,
                           const std::vector<ClipboardItem>& moved = {});
    // The writer's commits only note the log's frames; the upkeep copies them into the file.
    void applyCheckpointMode();
    // Copies the log into the file: apart when runApart_ is given and `apart` (true: handed
    // over), else here.
    bool copyLog(bool apart = true);
    void copyLogDuringBuild();
    // Called by SQLite after each of the writer's commits with the frames in the log.
public:
    void noteLogCommit(int frames);

private:
    // On the writer's connection, without waiting for any lock: copies the few frames a copy
    // apart left and cuts the log to nothing on disk, unless a reader still needs some of it.
    // True when the log is empty.
    bool emptyCopiedLog();
    // Registers the SQL functions the reads and the index use.
    void registerFunctions();
    void closeLocked();
    void exec(const std::string& sql);
    bool execChecked(const std::string& sql);
    // Writes that record the failure (logged, kept for lastFault) and say whether they worked.
    bool execWrite(const std::string& sql);
    bool write(const std::string& sql, const std::vector<Binding>& bindings);
    bool noteResult(int stepResult);
    bool noteFailure(int fallbackCode);
    Statement prepare(const std::string& sql);
    // Prepares, binds and steps once; the step's result.
    int run(const std::string& sql, const std::vector<Binding>& bindings);
    std::vector<ClipboardItem> queryItems(const std::string& sql,
                                          const std::vector<Binding>& bindings, bool cut,
                                          const QueueMask* mask = nullptr, int maskPosition = 0,
                                          bool* failed = nullptr);
    std::optional<ClipboardItem> queryItem(const std::string& sql, const Binding& binding);
    std::int64_t queryCount(const std::string& sql, const std::vector<Binding>& bindings,
                            const QueueMask* mask = nullptr, int maskPosition = 0,
                            bool* failed = nullptr);
    std::vector<std::string> queryTexts(const std::string& sql,
                                        const std::vector<Binding>& bindings);
    std::optional<std::int64_t> rowidOf(const Uuid& id);

    std::filesystem::path fileURL_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<StatementCache> statements_;
    std::optional<HistoryRecovery> recovery_;
    std::optional<StorageFault> lastFault_;
    // The failure last logged as an error: the same one again, before a commit goes through, is
    // a retry of the same change and only a debug line.
    std::string failureLogged_;
    int busyTimeout_ = defaultBusyTimeoutMilliseconds;
    bool reader_ = false; // opened by openReader
    bool searchIndexReady_ = false;
    bool searchIndexBuildOwed_ = false;
    // The opening left the index to be made anew by the writer (IndexRemakeAt::writer).
    bool searchIndexRemakeOwed_ = false;
    IndexRemakeAt indexRemakeAt_ = IndexRemakeAt::opening;
    // The index is to be compared with every row before it is trusted (by the build owed).
    bool searchIndexCheckOwed_ = false;
    // The opening found the index in place (made, or of the current version).
    bool searchIndexPrepared_ = false;
    // The last session's record vouches for the index (searchIndexVouchedFor), read at opening.
    bool searchIndexVouched_ = false;
    // The device and inode of the file the opening opened (a reader's: the writer's file).
    std::optional<historyFile::FileNumber> openedFile_;
    // Seconds since 1970 of the last passed full check; 0: never.
    std::int64_t checkedAt_ = 0;
    bool checkOwed_ = false;
    // SQLite reported a damaged file while it was in use (the next opening checks it).
    bool damageSeen_ = false;
    ReadOnly readOnly_ = ReadOnly::no;
    // fileIsWritable's (the caller's thread alone): the device, inode and change time of the
    // file when SQLite last refused to open it for writing.
    using ProbedStatus = std::tuple<std::uint64_t, std::uint64_t, std::int64_t, std::int64_t>;
    mutable std::optional<ProbedStatus> refusedProbe_;
    std::shared_ptr<IntegrityCheck> check_;
    std::shared_ptr<SearchReader> searchReader_;
    // SQLite's own threshold for copying the log into the file at a commit.
    static constexpr int autoCheckpointFrames = 1000;
    // Frames in the log after the writer's last commit; the upkeep copies them once past
    // autoCheckpointFrames, apart when runApart_ is given. Made at each opening.
    std::shared_ptr<LogCopier> logCopier_;
    std::function<void(std::function<void()>)> runApart_;
    // A build handed the log to a copy apart: once it has ended, the rest is copied here.
    bool buildCopyBegun_ = false;
    // What the upkeep read of a long value for its pieces, for its next slice.
    searchIndex::PieceWindow pieceWindow_;
    mutable std::mutex queue_;
    // stopWork(), as SQLite's progress and lock-wait callbacks of the writer's connection see it,
    // and the deadline of a read within the main thread's budget, as the progress callback of
    // either connection sees it.
    static constexpr int stopCheckSteps = 1000;
    ReadDeadline deadline_;
    std::chrono::steady_clock::duration readBudget_ = mainThreadReadBudget;
    std::int64_t countedAtOnce_ = countedAtOnceRows;
    static int isStopped(void* database);
    static int waitForLock(void* database, int attempts);
    std::atomic<bool> stopping_ = false;
    // A fold is under way (or owed after an opening): it goes on whatever the log's length.
    bool folding_ = false;
    // The writer's connection waits for no lock meanwhile (emptyCopiedLog).
    bool lockWaitOff_ = false;
    std::atomic<int> lockWait_ = defaultBusyTimeoutMilliseconds;
};

} // namespace tandle
