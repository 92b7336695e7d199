#include "core/storage/SQLiteHistoryDatabase.h"

#include "core/storage/FileUri.h"
#include "core/storage/GuardedVfs.h"
#include "core/storage/HistoryFileCheck.h"
#include "core/storage/HistorySql.h"
#include "core/storage/ListedPart.h"
#include "core/storage/QueueMask.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/Statement.h"
#include "core/support/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <system_error>
#include <thread>

namespace tandle {

namespace {

constexpr const char* logCategory = "Store";

// Columns a later layout added, with the declaration that adds them to an older table.
constexpr std::pair<const char*, const char*> addedColumns[] = {
    {"text", "text TEXT"},
    {"ocr_text", "ocr_text TEXT"},
    {"image_filename", "image_filename TEXT"},
    {"file_path", "file_path TEXT"},
    {"file_name", "file_name TEXT"},
    {"file_size", "file_size INTEGER"},
    {"source_bundle_id", "source_bundle_id TEXT"},
    {"source_app_name", "source_app_name TEXT"},
    {"original_path", "original_path TEXT"},
    {"image_pixel_size", "image_pixel_size TEXT"},
    {"folder_id", "folder_id TEXT"},
};

// Whether a new file can be made in `folder`: tried for real, as permissions do not tell it for
// root, an immutable folder or a read-only mount.
bool folderTakesNewFiles(const std::filesystem::path& folder) {
    auto probe = folder / (".tandle-write-probe-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Whether the kernel refuses to let an existing file be written (immutable, not ours, on a
// read-only mount); a file not there refuses nothing. Asked without opening it: closing a
// descriptor of ours on a file would drop the locks our connections hold on it.
bool kernelRefusesWrites(const std::filesystem::path& file) {
    return ::access(file.c_str(), W_OK) != 0 && errno != ENOENT;
}

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

SQLiteHistoryDatabase::SQLiteHistoryDatabase(std::filesystem::path fileURL)
    : fileURL_(std::move(fileURL)), statements_(std::make_unique<StatementCache>()) {
    // Every connection to the file, ours and SQLite's own: a shared-memory file made immutable
    // refuses writes instead of ending the program.
    GuardedVfs::install();
}

SQLiteHistoryDatabase::~SQLiteHistoryDatabase() {
    close();
}

std::optional<DatabaseError> SQLiteHistoryDatabase::open(IntegrityCheckAt check,
                                                         IndexRemakeAt remake) {
    cancelBackgroundWork();
    std::lock_guard lock(queue_);
    indexRemakeAt_ = remake;
    const auto kept = keepReplacedFileLocked();
    if (keepWaiting_) {
        // Opened now, the path's file would be read with our log: the history open stays open.
        recovery_ =
            HistoryRecovery{HistoryFileProblem::replacedNotKept, std::nullopt, 0, keepNoRoom_};
        return std::nullopt;
    }
    closeLocked();
    recovery_ = kept;
    checkedAt_ = 0;
    checkOwed_ = false;
    damageSeen_ = false;
    const ReadOnly before = readOnly_;
    readOnly_ = ReadOnly::no;
    reader_ = false;
    openedFile_.reset();
    logOwner_.reset();
    judged_.reset();
    foldPreparedAt_.reset();
    setAsideLogs_.clear();
    statements_->forgetDamage();
    std::error_code error;
    std::filesystem::create_directories(fileURL_.parent_path(), error);
    if (error)
        return DatabaseError::fileSystem(error);
    // Judged before our connection creates the log beside the file.
    const auto previous = historyFile::readSessionRecord(historyFile::sessionRecordPath(fileURL_));
    searchIndexVouched_ = searchIndexVouchedFor(previous);
    if (std::filesystem::is_regular_file(fileURL_, error) &&
        !folderTakesNewFiles(fileURL_.parent_path())) {
        // Opened for writing, SQLite could read nothing without its log files: the history
        // would show empty. Shown as it stands instead; nothing is moved, checked or migrated.
        if (const int result = openReadOnlyConnection(); result != SQLITE_OK) {
            auto failure =
                DatabaseError::openFailed(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result));
            closeLocked();
            return failure;
        }
        // Said once while it lasts, not at each opening that finds it so again.
        if (before != ReadOnly::folder)
            Log::error(logCategory, "The history's folder cannot be written; the history is "
                                    "opened read-only: " +
                                        fileURL_.parent_path().string());
        readOnly_ = ReadOnly::folder;
        return std::nullopt;
    }

    // A history just copied whole from the connection that wrote it is checked apart.
    const bool checkIsDue = checkIsDueAtOpening(previous) && !kept;
    historyFile::Verdict verdict = historyFile::Verdict::fresh;
    // Judged again when another file took the path between the look and the opening.
    constexpr int lookLimit = 3;
    for (int look = 1;; ++look) {
        if (!settleLogLocked())
            return DatabaseError::openFailed("a log written for another file can't be moved aside");
        verdict = historyFile::examine(fileURL_, applicationID);
        if (verdict == historyFile::Verdict::notADatabase ||
            verdict == historyFile::Verdict::foreign) {
            // Nothing of ours can be read from it: keep it whole for the user, start afresh.
            recovery_ = HistoryRecovery{historyFile::problemOf(verdict),
                                        historyFile::setAside(fileURL_), 0};
            if (!recovery_->setAsidePath) {
                Log::error(logCategory,
                           "Cannot move the unusable history file aside: " + fileURL_.string());
                return DatabaseError::openFailed("the file is not a history and cannot be moved");
            }
            Log::error(logCategory,
                       "Unusable history file moved to " + recovery_->setAsidePath->string());
        }

        claimLogLocked();
        bool openedAnother = false;
        const int result = openConnection(judged_, &openedAnother);
        if (result == SQLITE_OK)
            break;
        if (openedAnother && look < lookLimit) {
            Log::error(logCategory, "Another file was put at the history's path while it was "
                                    "opened; it is looked at again: " +
                                        fileURL_.string());
            continue;
        }
        auto failure = DatabaseError::openFailed(
            openedAnother ? std::string("the file at its path keeps changing")
            : db_         ? sqlite3_errmsg(db_)
                          : sqlite3_errstr(result));
        Log::error(logCategory, failure.description);
        // A handle SQLite did not open serves nothing; without one every operation is empty.
        closeLocked();
        return failure;
    }
    const bool existing =
        verdict == historyFile::Verdict::ours || verdict == historyFile::Verdict::adoptable;
    if (verdict == historyFile::Verdict::damaged) {
        replaceDamagedFile("its schema cannot be read");
    } else if (existing && checkIsDue && check == IntegrityCheckAt::apart) {
        checkOwed_ = true;
    } else if (existing && checkIsDue) {
        const auto result = quickCheck(db_);
        if (result == IntegrityResult::damaged)
            replaceDamagedFile("it fails its integrity check");
        else if (result == IntegrityResult::passed)
            checkedAt_ = secondsNow();
        else
            checkOwed_ = true;
    } else if (existing || verdict == historyFile::Verdict::undecided) {
        checkOwed_ = true;
    }
    // A new history, or one just filled from a damaged file, has nothing left to check.
    if ((recovery_ && recovery_->setAsidePath && !kept) || verdict == historyFile::Verdict::fresh) {
        checkedAt_ = secondsNow();
        searchIndexVouched_ = true;
    }
    if (db_ && !connectionTakesWrites()) {
        keepReadOnlyFile(before);
        return std::nullopt;
    }
    createSchemaAndMigrate();
    markAsOurs();
    giveFileAnIdLocked();
    openedFile_ = historyFile::fileNumber(fileURL_);
    // Until the clean close says otherwise, the next opening takes this session as cut short.
    writeSessionRecord(true);
    return std::nullopt;
}

bool SQLiteHistoryDatabase::checkIsDueAtOpening(
    const std::optional<historyFile::SessionRecord>& previous) {
    if (!previous || previous->open || previous->damageSeen)
        return true;
    checkedAt_ = previous->checkedAt;
    // Changed by someone else since our clean close: a copy, a restore, another program.
    if (previous->identity != historyFile::identityOf(fileURL_))
        return true;
    const std::int64_t age = secondsNow() - previous->checkedAt;
    // A check "in the future" comes from a clock set back: not to be trusted either.
    return previous->checkedAt <= 0 || age < -24 * 3600 || age > checkIntervalSeconds;
}

bool SQLiteHistoryDatabase::searchIndexVouchedFor(
    const std::optional<historyFile::SessionRecord>& previous) const {
    // A crash, a copy, a restore, another program's change, or an index not yet compared with
    // the rows when it was closed: compared with every row before it is trusted.
    return previous && !previous->open && !previous->damageSeen && previous->searchIndexTrusted &&
           previous->identity == historyFile::identityOf(fileURL_);
}

void SQLiteHistoryDatabase::writeSessionRecord(bool open, bool searchIndexTrusted) {
    historyFile::SessionRecord record;
    record.open = open;
    record.searchIndexTrusted = searchIndexTrusted;
    record.checkedAt = checkedAt_;
    record.damageSeen = damageSeen_ || statements_->damageSeen();
    if (!open)
        record.identity = historyFile::identityOf(fileURL_);
    if (!historyFile::writeSessionRecord(historyFile::sessionRecordPath(fileURL_), record))
        Log::error(logCategory, "Cannot write the history's session record; the next opening "
                                "checks the file whole if it has changed");
}

bool SQLiteHistoryDatabase::integrityCheckOwed() const {
    std::lock_guard lock(queue_);
    // A check apart opens the path, which names another file while the history waits to be kept.
    return checkOwed_ && db_ && !keepWaiting_;
}

std::shared_ptr<IntegrityCheck> SQLiteHistoryDatabase::startIntegrityCheck() {
    std::lock_guard lock(queue_);
    if (check_)
        return check_;
    check_ = std::make_shared<IntegrityCheck>(PinnedFile(fileURL_, openedFile_));
    return check_;
}

void SQLiteHistoryDatabase::cancelBackgroundWork() {
    std::shared_ptr<IntegrityCheck> check;
    std::shared_ptr<SearchReader> reader;
    {
        std::lock_guard lock(queue_);
        check = std::move(check_);
        check_.reset();
        reader = std::move(searchReader_);
        searchReader_.reset();
    }
    if (check)
        check->cancel();
    if (reader)
        reader->close();
}

std::shared_ptr<SearchReader> SQLiteHistoryDatabase::searchReader() const {
    std::lock_guard lock(queue_);
    return searchReader_;
}

bool SQLiteHistoryDatabase::searchIndexCheckOwed() const {
    std::lock_guard lock(queue_);
    return searchIndexCheckOwed_ && db_ && !keepWaiting_;
}

void SQLiteHistoryDatabase::searchIndexCompared(bool describesRows) {
    std::lock_guard lock(queue_);
    if (!db_ || !searchIndexCheckOwed_)
        return;
    searchIndexCheckOwed_ = false;
    if (describesRows) {
        searchIndexReady_ = !searchIndexBuildOwed_;
        return;
    }
    // A file copied through SQL text, rows changed behind the program's back: made anew, every
    // row listed, and built by the upkeep.
    Log::error(logCategory, "The search index does not describe the history's rows; it is made "
                            "anew, and searches compare every item until it is built");
    searchIndexReady_ = false;
    if (execChecked("BEGIN IMMEDIATE;") && searchIndex::remake(db_) && execChecked("COMMIT;")) {
        searchIndexBuildOwed_ = true;
    } else {
        exec("ROLLBACK;");
        // Compared again at the next opening.
        searchIndexCheckOwed_ = true;
    }
}

bool SQLiteHistoryDatabase::searchIndexBuildOwed() const {
    std::lock_guard lock(queue_);
    // A comparison owed is the first step of a build, and so is making the index anew.
    return (searchIndexBuildOwed_ || searchIndexCheckOwed_ || searchIndexRemakeOwed_) && db_;
}

bool SQLiteHistoryDatabase::searchIndexRemakeOwed() const {
    std::lock_guard lock(queue_);
    return searchIndexRemakeOwed_ && db_;
}

bool SQLiteHistoryDatabase::remakeOwedSearchIndex() {
    std::lock_guard lock(queue_);
    return remakeOwedSearchIndexLocked();
}

bool SQLiteHistoryDatabase::remakeOwedSearchIndexLocked() {
    if (!searchIndexRemakeOwed_ || !db_)
        return true;
    if (!(execWrite("BEGIN IMMEDIATE;") && searchIndex::remake(db_) && execWrite("COMMIT;"))) {
        exec("ROLLBACK;");
        return false;
    }
    searchIndexRemakeOwed_ = false;
    searchIndexPrepared_ = true;
    searchIndexBuildOwed_ = true;
    // Plans read before may name the tables it replaced.
    statements_->finalizeAll();
    searchIndex::prepareTerms(db_);
    return true;
}

void SQLiteHistoryDatabase::setSearchIndexTrusted(bool trusted) {
    std::lock_guard lock(queue_);
    searchIndexReady_ = trusted && db_ != nullptr;
}

void SQLiteHistoryDatabase::prepareSearchIndex() {
    searchIndexReady_ = false;
    searchIndexBuildOwed_ = false;
    searchIndexCheckOwed_ = false;
    searchIndexRemakeOwed_ = false;
    searchIndexPrepared_ = false;
    if (!db_)
        return;
    if (indexRemakeAt_ == IndexRemakeAt::writer && readOnly_ == ReadOnly::no &&
        !searchIndex::isCurrent(db_) &&
        queryCount("SELECT count(*) FROM (SELECT 1 FROM items LIMIT ?);",
                   {searchIndex::catchUpLimit.rows + 1}) > searchIndex::catchUpLimit.rows) {
        searchIndexRemakeOwed_ = true;
        return;
    }
    bool madeAnew = false;
    if (searchIndex::prepare(db_, &madeAnew)) {
        searchIndexPrepared_ = true;
        // An index found in place is compared with every row first, apart, unless the last
        // session vouches for it; one made now holds nothing to compare.
        searchIndexCheckOwed_ = !madeAnew && !searchIndexVouched_ && readOnly_ == ReadOnly::no;
        const auto caught = searchIndex::catchUp(db_, searchIndex::catchUpLimit, statements_.get());
        searchIndexBuildOwed_ =
            caught == searchIndex::CatchUp::tooMuch || caught == searchIndex::CatchUp::piecesOwed;
        searchIndexReady_ = !searchIndexCheckOwed_ && (caught == searchIndex::CatchUp::done ||
                                                       caught == searchIndex::CatchUp::piecesOwed);
    }
    // An index that only waits for its comparison with the rows is no failure, and neither is
    // one that cannot be made where nothing failed (a file that cannot be written).
    if (searchIndexReady_ || searchIndexBuildOwed_ || searchIndexCheckOwed_)
        return;
    if (sqlite3_errcode(db_) == SQLITE_OK)
        Log::notice(logCategory,
                    "The search index cannot be made here; searches compare every item");
    else
        Log::error(logCategory, std::string("Cannot make the search index (") +
                                    sqlite3_errmsg(db_) + "); searches compare every item");
}

bool SQLiteHistoryDatabase::searchIndexIsCurrent() {
    if (!searchIndexReady_)
        return false;
    auto listed = prepare("SELECT 1 FROM items_search_pending LIMIT 1;");
    if (!listed)
        return false;
    const int stepped = listed.step();
    listed.rewind();
    // The main thread's connection indexes nothing: the writer's upkeep takes listed rows in.
    if (reader_)
        return stepped == SQLITE_DONE;
    if (stepped != SQLITE_ROW)
        return stepped == SQLITE_DONE;
    switch (searchIndex::catchUp(db_, searchIndex::catchUpLimit, statements_.get())) {
    case searchIndex::CatchUp::done:
        return true;
    case searchIndex::CatchUp::piecesOwed:
        // The rows are indexed; a long row's pieces owed are compared from the value meanwhile.
        searchIndexBuildOwed_ = true;
        return true;
    case searchIndex::CatchUp::tooMuch:
        searchIndexOutgrown();
        return false;
    case searchIndex::CatchUp::failed:
        return false;
    }
    return false;
}

void SQLiteHistoryDatabase::searchIndexOutgrown() {
    // Too much to index while the caller waits: a build apart does it, searches compare every
    // row meanwhile.
    searchIndexReady_ = false;
    searchIndexBuildOwed_ = true;
}

void SQLiteHistoryDatabase::recordIntegrity(IntegrityResult result) {
    std::lock_guard lock(queue_);
    check_.reset();
    if (!db_ || result == IntegrityResult::undecided)
        return;
    if (result == IntegrityResult::passed) {
        checkedAt_ = secondsNow();
        checkOwed_ = false;
    } else {
        Log::error(logCategory, "The history file fails its integrity check");
        damageSeen_ = true;
    }
    writeSessionRecord(true);
}

int SQLiteHistoryDatabase::openConnection(const std::optional<historyFile::FileLook>& expected,
                                          bool* openedAnother) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const historyFile::OpeningWatch watch;
    const int result = sqlite3_open_v2(fileURL_.c_str(), &db_, flags, nullptr);
    if (result != SQLITE_OK)
        return result;
    if (expected) {
        // Before anything is read: the first read applies the log beside the path to the file
        // the connection holds, which is not the one judged if another was put there meanwhile.
        const auto opened = watch.mainFileOf(db_).value_or(historyFile::lookAt(fileURL_));
        if (opened != *expected) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            if (openedAnother)
                *openedAnother = true;
            return SQLITE_CANTOPEN;
        }
    }
    // A passing lock of another connection only delays a write (on the writer's thread), unless
    // the work is stopped meanwhile.
    sqlite3_busy_handler(db_, waitForLock, this);
    sqlite3_progress_handler(db_, stopCheckSteps, isStopped, this);
    sqlite3_extended_result_codes(db_, 1);
    exec("PRAGMA journal_mode = WAL;");
    exec("PRAGMA synchronous = NORMAL;");
    // A row replaced by INSERT OR REPLACE is then listed for the search index by its trigger.
    exec("PRAGMA recursive_triggers = ON;");
    applyCheckpointMode();
    registerFunctions();
    searchReader_ = std::make_shared<SearchReader>(fileUri(fileURL_, "mode=ro"));
    return SQLITE_OK;
}

void SQLiteHistoryDatabase::stopWork(bool stop) {
    stopping_.store(stop);
}

int SQLiteHistoryDatabase::isStopped(void* database) {
    auto& self = *static_cast<SQLiteHistoryDatabase*>(database);
    return self.stopping_.load() || self.deadline_.endsNow() ? 1 : 0;
}

int SQLiteHistoryDatabase::waitForLock(void* database, int attempts) {
    auto& self = *static_cast<SQLiteHistoryDatabase*>(database);
    constexpr auto step = std::chrono::milliseconds(5);
    if (self.stopping_.load() || self.lockWaitOff_ ||
        attempts * step.count() >= self.lockWait_.load())
        return 0;
    std::this_thread::sleep_for(step);
    return 1;
}

void SQLiteHistoryDatabase::registerFunctions() {
    if (!searchIndex::registerFunctions(db_) || !queueMask::registerFunctions(db_))
        Log::error(logCategory, "Cannot register the search functions");
}

int SQLiteHistoryDatabase::openReadOnlyConnection() {
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    const int result =
        sqlite3_open_v2(fileUri(fileURL_, "immutable=1").c_str(), &db_, flags, nullptr);
    if (result != SQLITE_OK)
        return result;
    sqlite3_extended_result_codes(db_, 1);
    registerFunctions();
    searchIndexReady_ = searchIndexServesAsFound();
    searchReader_ = std::make_shared<SearchReader>(fileUri(fileURL_, "immutable=1"));
    return SQLITE_OK;
}

bool SQLiteHistoryDatabase::searchIndexServesAsFound() {
    // Nothing can be indexed or compared here: the index serves only when it holds every row
    // already and the last session vouches for it.
    return searchIndexVouched_ && searchIndex::prepare(db_) &&
           searchIndex::listedRowCount(db_, 1) == 0;
}

bool SQLiteHistoryDatabase::connectionTakesWrites() {
    // SQLite opens a file it cannot open for writing read-only and says so only here.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return false;
    // A log (or its index) beside the file that cannot be written refuses every write as well:
    // a write transaction begun and rolled back tells it, changing nothing. Another program's
    // lock is not waited for: it says nothing of that.
    lockWaitOff_ = true;
    const int began = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    lockWaitOff_ = false;
    if (began == SQLITE_OK)
        exec("ROLLBACK;");
    return (began & 0xff) != SQLITE_READONLY;
}

void SQLiteHistoryDatabase::keepReadOnlyFile(ReadOnly before) {
    // SQLite says so of the file itself; a log or shared-memory file that refuses shows only in
    // the write tried. The shared memory is the one left when the file and its log can be
    // written, even if the kernel would let it be written now: another connection of ours
    // mapped it read-only, and SQLite maps it so for every connection while one has it.
    const bool fileOrLog =
        sqlite3_db_readonly(db_, "main") == 1 || kernelRefusesWrites(fileURL_.string() + "-wal");
    readOnly_ = fileOrLog ? ReadOnly::file : ReadOnly::sharedMemory;
    // Said once while it lasts, not at each opening that finds it so again.
    if (readOnly_ != before && fileOrLog)
        Log::error(logCategory, "The history file cannot be written; it is opened read-only: " +
                                    fileURL_.string());
    else if (readOnly_ != before)
        Log::error(logCategory, "The history's shared-memory file cannot be written; the history "
                                "is opened read-only: " +
                                    sharedMemoryPath().string());
    // Checked, migrated and recorded once it is opened for writing again.
    checkOwed_ = false;
    searchIndexReady_ = searchIndexServesAsFound();
}

std::optional<DatabaseError>
SQLiteHistoryDatabase::openReader(ReadOnly writer, bool indexTrusted,
                                  std::optional<historyFile::FileNumber> file) {
    cancelBackgroundWork();
    std::lock_guard lock(queue_);
    closeLocked();
    reader_ = true;
    readOnly_ = writer;
    openedFile_ = file;
    const PinnedFile pinned(fileURL_, file);
    // Without its log, as the writer reads it; a file that only cannot be written is read with it.
    const std::string uri =
        fileUri(fileURL_, readOnly_ == ReadOnly::folder ? "immutable=1" : "mode=ro");
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    if (const int result = openPinned(pinned, uri, &db_, flags); result != SQLITE_OK) {
        auto failure =
            DatabaseError::openFailed(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result));
        closeLocked();
        return failure;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_progress_handler(db_, stopCheckSteps, isStopped, this);
    // The writer's commits are short next to what a reader in WAL mode waits for: the log's
    // index being rebuilt after a crash, or a checkpoint that restarts the log.
    sqlite3_busy_timeout(db_, 100);
    registerFunctions();
    searchIndex::prepareTerms(db_);
    searchIndexReady_ = indexTrusted;
    searchReader_ = std::make_shared<SearchReader>(uri, pinned);
    return std::nullopt;
}

void SQLiteHistoryDatabase::replaceDamagedFile(const std::string& reason) {
    statements_->forgetDamage();
    Log::error(logCategory, "History file is damaged (" + reason + "); saving what can be read");
    closeLocked();
    // Read through a read-only connection, so the file is set aside as it was found.
    historyFile::Salvage saved;
    sqlite3* reader = nullptr;
    if (sqlite3_open_v2(fileURL_.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        saved = historyFile::salvage(reader);
    sqlite3_close_v2(reader);
    recovery_ = HistoryRecovery{HistoryFileProblem::damaged, historyFile::setAside(fileURL_), 0};
    if (!recovery_->setAsidePath) {
        // Left where it is: the damaged file is used as well as it can be, and checked again
        // at the next opening.
        Log::error(logCategory, "Cannot move the damaged history file aside");
        damageSeen_ = true;
        openConnection();
        return;
    }
    Log::error(logCategory, "Damaged history file moved to " + recovery_->setAsidePath->string());
    claimLogLocked();
    if (openConnection() != SQLITE_OK)
        return;
    createSchemaAndMigrate();
    if (!saved.items.empty() && insertBatchLocked(saved.items))
        recovery_->savedItems = static_cast<std::int64_t>(saved.items.size());
    for (const auto& tag : saved.tags)
        write("INSERT OR REPLACE INTO folders (id, name, created_at) VALUES (?, ?, ?);",
              {tag.id.toString(), tag.name, tag.createdAt.secondsSince1970});
}

void SQLiteHistoryDatabase::markAsOurs() {
    if (!db_)
        return;
    exec("PRAGMA application_id = " + std::to_string(applicationID) + ";");
}

bool SQLiteHistoryDatabase::folderIsWritable() const {
    return folderTakesNewFiles(fileURL_.parent_path());
}

std::filesystem::path SQLiteHistoryDatabase::sharedMemoryPath() const {
    return fileURL_.string() + "-shm";
}

bool SQLiteHistoryDatabase::sharedMemoryRefusesWrites() const {
    return kernelRefusesWrites(sharedMemoryPath());
}

std::optional<DatabaseError> SQLiteHistoryDatabase::reopenReaderAsItIs() {
    ReadOnly writer = ReadOnly::no;
    bool indexTrusted = false;
    std::optional<historyFile::FileNumber> file;
    {
        std::lock_guard lock(queue_);
        if (!reader_)
            return std::nullopt;
        writer = readOnly_;
        indexTrusted = searchIndexReady_;
        file = openedFile_;
    }
    return openReader(writer, indexTrusted, file);
}

void SQLiteHistoryDatabase::closeForReopening() {
    cancelBackgroundWork();
    std::lock_guard lock(queue_);
    closeLocked();
}

bool SQLiteHistoryDatabase::fileIsWritable() const {
    // The kernel's own judgement, with no file opened (kernelRefusesWrites).
    if (::access(fileURL_.c_str(), W_OK) != 0)
        return false;
    for (const char* suffix : {"-wal", "-shm"})
        if (kernelRefusesWrites(fileURL_.string() + suffix))
            return false;
    // And SQLite's, which shares its descriptors and their locks with ours: a file the kernel
    // lets be written may still open only for reading (one that takes appends only). SQLite
    // keeps the descriptor of a refused probe while our connections hold their locks, so a file
    // it refused is asked again only once its status has changed (a mode, an owner, a flag).
    struct stat status {};
    if (::stat(fileURL_.c_str(), &status) != 0)
        return false;
    const ProbedStatus probed{status.st_dev, status.st_ino, status.st_ctim.tv_sec,
                              status.st_ctim.tv_nsec};
    if (refusedProbe_ == probed)
        return false;
    sqlite3* probe = nullptr;
    const bool writable =
        sqlite3_open_v2(fileURL_.c_str(), &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) == SQLITE_OK &&
        sqlite3_db_readonly(probe, "main") == 0;
    sqlite3_close_v2(probe);
    refusedProbe_ = writable ? std::nullopt : std::optional(probed);
    return writable;
}

void SQLiteHistoryDatabase::close() {
    cancelBackgroundWork();
    std::lock_guard lock(queue_);
    if (!db_)
        return;
    if (keepReplacedFileLocked()) {
        // Kept at the path; the next opening compares its index and checks it apart.
        writeSessionRecord(false, false);
        return;
    }
    if (keepWaiting_) {
        setLogAsideAtEndLocked();
        return;
    }
    const bool damage = damageSeen_ || statements_->damageSeen();
    // A file put in the place of the one open (a copy restored meanwhile) is not vouched for.
    const bool indexTrusted = searchIndexPrepared_ && !searchIndexCheckOwed_ && !damage &&
                              openedFile_ && historyFile::fileNumber(fileURL_) == openedFile_;
    // The close's own fold, as any other, leaves a state counted higher than any before.
    prepareFoldLocked();
    closeLocked();
    damageSeen_ = damage;
    if (readOnly_ != ReadOnly::no || reader_)
        return; // nothing was written: nothing to record beside the file
    // Written once the connection has folded its log into the file, so the identity is final.
    writeSessionRecord(false, indexTrusted);
}

void SQLiteHistoryDatabase::closeLocked() {
    // Before the connection: the copier's would otherwise be the last, and end the log itself.
    if (logCopier_) {
        logCopier_->cancel();
        logCopier_.reset();
    }
    if (searchReader_) {
        searchReader_->close();
        searchReader_.reset();
    }
    statements_->finalizeAll();
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
    pieceWindow_.forget();
    buildCopyBegun_ = false;
    searchIndexReady_ = false;
    searchIndexBuildOwed_ = false;
    searchIndexCheckOwed_ = false;
    searchIndexPrepared_ = false;
}

void SQLiteHistoryDatabase::setDamageHandler(std::function<void()> handler) {
    std::lock_guard lock(queue_);
    statements_->onDamage(std::move(handler));
}

void SQLiteHistoryDatabase::setBusyTimeout(int milliseconds) {
    std::lock_guard lock(queue_);
    busyTimeout_ = milliseconds;
    lockWait_.store(milliseconds);
    // The writer's connection keeps its own wait (waitForLock), which reads the new value.
    if (db_ && (reader_ || readOnly_ == ReadOnly::folder))
        sqlite3_busy_timeout(db_, milliseconds);
}

int SQLiteHistoryDatabase::busyTimeout() const {
    std::lock_guard lock(queue_);
    return busyTimeout_;
}

void SQLiteHistoryDatabase::setPageLimit(std::int64_t pages) {
    std::lock_guard lock(queue_);
    exec("PRAGMA max_page_count = " + std::to_string(pages) + ";");
}

void SQLiteHistoryDatabase::releaseMemory() {
    std::lock_guard lock(queue_);
    if (db_)
        sqlite3_db_release_memory(db_);
}

std::int64_t SQLiteHistoryDatabase::cacheBytes() const {
    std::lock_guard lock(queue_);
    int current = 0, highest = 0;
    if (!db_ ||
        sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0) != SQLITE_OK)
        return 0;
    return current;
}

std::optional<StorageFault> SQLiteHistoryDatabase::lastFault() const {
    std::lock_guard lock(queue_);
    return lastFault_;
}

void SQLiteHistoryDatabase::exec(const std::string& sql) {
    if (db_)
        sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

bool SQLiteHistoryDatabase::execChecked(const std::string& sql) {
    return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SQLiteHistoryDatabase::execWrite(const std::string& sql) {
    if (!db_)
        return noteFailure(SQLITE_CANTOPEN);
    return noteResult(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr));
}

bool SQLiteHistoryDatabase::write(const std::string& sql, const std::vector<Binding>& bindings) {
    auto statement = prepare(sql);
    if (!statement)
        return noteFailure(SQLITE_ERROR);
    statement.bindAll(bindings);
    return noteResult(statement.step());
}

bool SQLiteHistoryDatabase::noteResult(int stepResult) {
    if (stepResult == SQLITE_DONE || stepResult == SQLITE_OK || stepResult == SQLITE_ROW)
        return true;
    return noteFailure(stepResult);
}

bool SQLiteHistoryDatabase::noteFailure(int fallbackCode) {
    StorageFault fault;
    if (db_) {
        fault.code = sqlite3_extended_errcode(db_);
        fault.message = sqlite3_errmsg(db_);
        fault.kind = StorageFault::kindOf(fault.code, sqlite3_system_errno(db_));
    } else {
        fault.code = fallbackCode;
        fault.message = "the history file is not open";
        fault.kind = StorageFault::kindOf(fallbackCode);
    }
    if (fault.code == SQLITE_OK) {
        fault.code = fallbackCode;
        fault.kind = StorageFault::kindOf(fallbackCode);
    }
    const int primary = fault.code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        damageSeen_ = true;
        statements_->noteDamage();
    }
    // Named by the file that refused it: an I/O error of the shared memory (GuardedVfs) is no
    // failing disk, and the history file itself could be written.
    if (readOnly_ == ReadOnly::sharedMemory ||
        (readOnly_ == ReadOnly::no && primary == SQLITE_IOERR && sharedMemoryRefusesWrites()))
        fault.kind = StorageFaultKind::sharedMemory;
    // Said as the notices say it; SQLite's own words follow when they differ.
    const std::string what =
        readOnly_ == ReadOnly::folder && fault.kind == StorageFaultKind::readOnly
            ? std::string("the history's folder can't be written")
            : fault.whatHappened();
    std::string line =
        "History write failed: " + what +
        (what == fault.message || fault.message.empty() ? std::string()
                                                        : " (" + fault.message + ")");
    if (line == failureLogged_) {
        Log::debug(logCategory, line);
    } else {
        Log::error(logCategory, line);
        failureLogged_ = std::move(line);
    }
    lastFault_ = std::move(fault);
    return false;
}

Statement SQLiteHistoryDatabase::prepare(const std::string& sql) {
    return statements_->prepare(db_, sql);
}

std::optional<std::vector<std::string>> SQLiteHistoryDatabase::allImageFilenames() {
    std::lock_guard lock(queue_);
    auto statement = prepare("SELECT image_filename FROM items WHERE image_filename IS NOT NULL;");
    if (!statement)
        return std::nullopt;
    std::vector<std::string> names;
    int result;
    while ((result = statement.step()) == SQLITE_ROW)
        if (auto name = statement.text(0))
            names.push_back(std::move(*name));
    if (result != SQLITE_DONE)
        return std::nullopt;
    return names;
}

bool SQLiteHistoryDatabase::rowNamesImageFile(std::string_view id, std::string_view filename) {
    std::lock_guard lock(queue_);
    auto statement = prepare("SELECT 1 FROM items WHERE id = ? AND image_filename = ?;");
    if (!statement)
        return false;
    statement.bindText(1, id);
    statement.bindText(2, filename);
    return statement.step() == SQLITE_ROW;
}

void SQLiteHistoryDatabase::createSchemaAndMigrate() {
    exec(historySql::schemaScript);

    std::set<std::string> columns;
    for (auto& name : historyFile::itemColumns(db_))
        columns.insert(std::move(name));
    const bool known = !columns.empty();
    if (columns.contains("is_pinned") && !columns.contains("is_favorite"))
        exec("ALTER TABLE items RENAME COLUMN is_pinned TO is_favorite;");
    else if (known && !columns.contains("is_favorite"))
        exec("ALTER TABLE items ADD COLUMN is_favorite INTEGER NOT NULL DEFAULT 0;");
    // A table from before a column was added gains it, so the statements that name it work.
    for (const auto& [name, declaration] : addedColumns)
        if (known && !columns.contains(name))
            exec(std::string("ALTER TABLE items ADD COLUMN ") + declaration + ";");
    for (const char* index : historySql::migrationIndexes)
        exec(index);
    // An older layout can stop the script early (an index on a column not there yet): finish it.
    exec(historySql::schemaScript);
    exec(historySql::textPrefixIndex);
    exec(historySql::listingIndex);
    createFileDevices();
    // An older file gains the index here; its rows are indexed now or by a build apart.
    prepareSearchIndex();
    // Cached plans may predate the migration.
    statements_->finalizeAll();
}

} // namespace tandle
