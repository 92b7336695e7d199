#include "core/storage/SearchReader.h"

#include "core/storage/QueueMask.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/Statement.h"
#include "core/storage/TextHead.h"

#include "core/support/Log.h"

#include <sqlite3.h>

#include <string>

namespace tandle {

namespace {

constexpr const char* logCategory = "Store";

} // namespace

SearchReader::SearchReader(std::string uri, PinnedFile file)
    : uri_(std::move(uri)), file_(std::move(file)),
      statements_(std::make_unique<StatementCache>()) {}

SearchReader::~SearchReader() {
    close();
}

void SearchReader::endTransaction(sqlite3* db) {
    // A COMMIT met by an interruption that came after the search fails; the read is over
    // either way, so the snapshot is let go.
    if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK &&
        !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

void SearchReader::supersede(std::uint64_t generation) {
    std::lock_guard lock(state_);
    newest_ = std::max(newest_, generation);
    if (current_ != 0 && current_ < newest_ && db_)
        sqlite3_interrupt(db_);
}

std::optional<std::vector<ClipboardItem>>
SearchReader::fetchPage(std::uint64_t generation, const PageRequest& request, bool indexReady) {
    std::lock_guard run(running_);
    sqlite3* db = nullptr;
    {
        std::lock_guard lock(state_);
        newest_ = std::max(newest_, generation);
        if (closed_ || generation < newest_)
            return std::nullopt;
        if (!db_) {
            const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
            // The caller reads through the program's connection instead.
            if (!file_.atItsPath())
                return std::nullopt;
            // The searches of one or two code points read the index's trigrams through a table
            // of the connection's own.
            if (openPinned(file_, uri_, &db_, flags) != SQLITE_OK ||
                !searchIndex::registerFunctions(db_) || !queueMask::registerFunctions(db_) ||
                !searchIndex::prepareTerms(db_)) {
                Log::error(logCategory,
                           std::string("Cannot open a connection to search apart (") +
                               sqlite3_errstr(db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM) +
                               ")");
                sqlite3_close_v2(db_);
                db_ = nullptr;
                return std::nullopt;
            }
            // The program's writes only hold the lock briefly; a reader rarely meets one.
            sqlite3_busy_timeout(db_, 1000);
            // A version is told apart on one connection only.
            pieces_.clear();
        }
        current_ = generation;
        db = db_;
    }
    const auto prepare = [&](const std::string& sql) { return statements_->prepare(db, sql); };
    std::optional<std::vector<ClipboardItem>> page;
    std::string failure;
    // A snapshot an interruption kept from ending ends now.
    if (!sqlite3_get_autocommit(db))
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    // One snapshot for the list's state and the search.
    if (sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK) {
        {
            // What was read of long values stands while no other connection has changed the
            // file.
            auto version = prepare("PRAGMA data_version;");
            if (version && version.step() == SQLITE_ROW)
                pieces_.checkVersion(version.int64Value(0));
            else
                pieces_.clear();
        }
        // Rows listed and not indexed yet are compared beside what the index offers.
        const bool usable = indexReady;
        {
            // Closed before the transaction ends: its open handle keeps an interruption in
            // force, which would fail the COMMIT and leave every later BEGIN refused.
            TextHeadReader heads(db, *statements_);
            auto attempt = searchPage(prepare, heads, request, usable, PageReach::whole, &pieces_);
            if (attempt.failed)
                failure = sqlite3_errstr(sqlite3_extended_errcode(db));
            else
                page = std::move(attempt.items);
        }
        endTransaction(db);
    } else {
        failure = sqlite3_errstr(sqlite3_extended_errcode(db));
    }
    std::lock_guard lock(state_);
    current_ = 0;
    // Only a stale search or a closing interrupts one: what it read may be cut short.
    if (closed_ || generation < newest_)
        return std::nullopt;
    if (!page) {
        // Not the page, whatever it found: the caller answers another way. The connection is
        // let go, so that the next search starts on a fresh one.
        Log::error(logCategory, "A search apart failed (" + failure + "); it is asked again");
        statements_->finalizeAll();
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    return page;
}

bool SearchReader::isSearching() const {
    std::lock_guard lock(state_);
    return current_ != 0;
}

bool SearchReader::isCurrent(std::uint64_t generation) const {
    std::lock_guard lock(state_);
    return !closed_ && generation >= newest_;
}

void SearchReader::close() {
    {
        std::lock_guard lock(state_);
        closed_ = true;
        if (db_)
            sqlite3_interrupt(db_);
    }
    std::lock_guard run(running_);
    std::lock_guard lock(state_);
    statements_->finalizeAll();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

} // namespace tandle
