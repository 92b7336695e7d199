/*
 * Brings the search index up to date in stages: the optional check's verdict decides whether the
 * index is kept or remade empty, then listed rows are indexed in short write transactions until
 * none remain. `complete` carries a failure past the later stages to the single close at the end.
 */
#include "core/storage/SearchIndexBuild.h"

#include "core/storage/ListedPart.h"
#include "core/storage/SearchIndex.h"
#include "core/support/Log.h"

#include <sqlite3.h>

namespace tandle {

namespace {

using BuildClock = std::chrono::steady_clock;

bool run(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

void SearchIndexBuild::cancel() {
    if (check_)
        check_->cancel();
    connection_.cancel();
}

bool SearchIndexBuild::run() {
    const auto verdict = check_ ? check_->run() : SearchIndexVerdict::describesRows;
    // Undecided says nothing about the index, so it is left as it is.
    if (verdict == SearchIndexVerdict::undecided)
        return false;
    sqlite3* db = connection_.open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX);
    if (!db)
        return false;
    // The program's own writes come between two transactions; one of them only delays the next.
    sqlite3_busy_timeout(db, 10'000);
    bool complete = searchIndex::registerFunctions(db);
    if (complete && verdict == SearchIndexVerdict::differs) {
        Log::error("Store", "The search index does not describe the history's rows; it is made "
                            "anew, and searches compare every item until it is built");
        writes_->yield();
        // Qualified, since plain `run` here would name the member function.
        complete = tandle::run(db, "BEGIN IMMEDIATE;") && searchIndex::remake(db) &&
                   tandle::run(db, "COMMIT;");
        if (!complete)
            tandle::run(db, "ROLLBACK;");
    }
    bool listEmpty = false;
    while (complete && !listEmpty && !connection_.cancelled()) {
        writes_->yield();
        if (!tandle::run(db, "BEGIN IMMEDIATE;")) {
            complete = false;
            break;
        }
        const auto began = BuildClock::now();
        bool failed = false;
        // At least one part is indexed per transaction, so the build advances even while writes
        // keep waiting. Time is tested between parts: with parts of 10 ms, the transaction ends
        // after the third, at 30 ms.
        do {
            const auto part =
                searchIndex::ListedPart::measure(db, {stepRows, stepBytes, stepPieceBytes});
            if (!part || !part->index(db)) {
                failed = true;
                break;
            }
            // Counts only if the commit below succeeds; otherwise `complete` turns false.
            listEmpty = part->whole;
        } while (!listEmpty && BuildClock::now() - began < transactionTime &&
                 !writes_->isWaiting() && !connection_.cancelled());
        if (failed || !tandle::run(db, "COMMIT;")) {
            tandle::run(db, "ROLLBACK;");
            complete = false;
        }
    }
    const bool cancelled = connection_.close();
    return complete && listEmpty && !cancelled;
}

} // namespace tandle
