#pragma once

#include "core/storage/StorageFault.h"
#include "core/support/Uuid.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tandle {

class Executor;
class SQLiteHistoryDatabase;

// The history file's one writer. Every change of the history is queued here, on the main thread,
// and written by this writer alone, on a connection of its own, one change at a time on the
// executor's background queue, in the order writeOrder::next gives (WriteOrder.h holds the whole
// rule). The main thread never waits for it and never takes the file's write lock: it answers
// from memory what is queued (the store's QueuedRows) until the change lands. A change the file
// refuses stays queued and is tried again (after 0.5 s, doubling up to retrySeconds), while the
// changes that do not depend on it go on. Between changes, when none can be written, the writer
// keeps the search index and the log up to date (SQLiteHistoryDatabase::runUpkeepSlice), and once
// that is done it folds a long log into the file (SQLiteHistoryDatabase::foldLog); a short one
// is folded once the writer has been idle idleFoldSeconds, so that the end finds none to fold.
class HistoryWriter {
public:
    using ChangeId = std::uint64_t;
    // What a write tells: nothing when the file took it, else why not.
    using Outcome = std::optional<StorageFault>;

    struct Change {
        std::vector<Uuid> keys; // the rows and tags it writes
        bool barrier = false;   // see writeOrder (a clear, a reopening)
        bool heavy = false;     // see writeOrder (a value of many megabytes)
        bool reopening = false; // a barrier that opens the file again (see writeOrder)
        // The writer's own bookkeeping (a verdict on the search index), no change of the
        // history: neither counted as waiting nor told as unsaved.
        bool bookkeeping = false;
        // Runs on the writer's thread with the writer's connection, never twice at once.
        std::function<Outcome(SQLiteHistoryDatabase&)> write;
        // Runs on the main queue once the change is written (with its id); never for one taken
        // back.
        std::function<void(ChangeId)> landed;
    };

    static constexpr double firstRetrySeconds = 0.5;
    static constexpr double retrySeconds = 10;
    // A change refused this many times for a reason no retry changes (StorageFault::mayPass)
    // is given up: what depends on it goes on without it.
    static constexpr int givenUpAfter = 5;
    // While a reader keeps the log from being folded (SQLiteHistoryDatabase::foldLog), the fold
    // is tried again after this, doubling up to foldRetrySeconds.
    static constexpr double firstFoldRetrySeconds = 0.5;
    static constexpr double foldRetrySeconds = 8;
    // A short log left after a burst of changes is folded once nothing new has come for this
    // long, once per idle spell (new work ends a spell). Copies of a burst come well within it
    // (the clipboard is polled every 0.5 s; a user copies and pastes item after item in a second
    // or two), so they share one fold instead of each paying for its sync of the file; and it is
    // short beside the time a user takes to quit after the last copy, so the quit finds the log
    // empty.
    static constexpr double idleFoldSeconds = 3;

    // `database` is open (or failed to open) and is the writer's alone from now on.
    HistoryWriter(SQLiteHistoryDatabase& database, Executor& executor);
    // finish() first; the writer's tasks still queued then end without effect.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // All of what follows is for the main thread.
    ChangeId queue(Change change);
    // Takes back a change that has not begun; false once it runs or has been written.
    bool takeBack(ChangeId id);
    // Takes back all of these changes or none: false, with every one still queued, when one of
    // them has begun or is gone. Changes that only make sense together (a row's insert and its
    // later updates) go at once, so the writer never starts one after another was taken back.
    bool takeBack(std::span<const ChangeId> ids);
    // Changes not written yet, the one being written included (bookkeeping aside).
    std::size_t queuedCount() const;
    // Some change was refused and waits for its retry.
    bool isRefusing() const;

    // Told on the main queue: each refusal of a change, and the first write that works after
    // refusals.
    void setOnRefused(std::function<void(const StorageFault&, ChangeId)> handler);
    void setOnSavedAgain(std::function<void()> handler);
    // A change given up (never written, never landed), with the last fault it met.
    void setOnGivenUp(std::function<void(const StorageFault&, ChangeId)> handler);
    // Another program changed the file (found before a write, or by probe()).
    void setOnOutsideChange(std::function<void()> handler);
    // The path names another file than the one the writer has open (found before a write, or
    // by probe()): see SQLiteHistoryDatabase::fileReplaced.
    void setOnFileReplaced(std::function<void()> handler);
    // The upkeep ended a build of the search index: searches may trust it (or not).
    void setOnIndexSettled(std::function<void(bool trusted)> handler);

    // Runs `done` once every change queued so far has been written, taken back or refused at
    // least once (so a file that refuses them never keeps it waiting): at once when that is so
    // already, else on the main queue.
    void whenTried(std::function<void()> done);
    // Refused changes are tried again now, not at their retry.
    void retryNow();
    // Looks at once whether another program changed the file.
    void probe();
    // The upkeep has work: rows listed for the search index (a change of another program).
    void wantUpkeep();
    // Moves whenever another program has changed the file, as the writer found.
    std::int64_t outsideVersion() const;

    // Runs `work` on the writer's connection on this thread, before anything queued runs again:
    // for the start-up (the legacy import) and for settings of the connection in tests.
    Outcome writeNow(const std::function<Outcome(SQLiteHistoryDatabase&)>& work);

    // What the end tells of changes it could not write.
    struct EndHooks {
        // On the calling thread, before finish returns: how many changes were not written
        // (never called when all were).
        std::function<void(std::size_t)> unsaved;
        // On the writer's thread, once the change the end left running has returned (always
        // after `unsaved`): true when it was written after all, so one change fewer is lost.
        std::function<void(bool written)> lateEnd;
    };
    // The end of the writer: waits for the change being written, then writes on this thread
    // what is left, in order, until `budget` has passed; returns how many changes were not
    // written. Nothing runs afterwards. A change that is still being written when the budget
    // has passed is left to finish on its thread (isWriting), counted as not written, and told
    // to `hooks.lateEnd` when it returns.
    std::size_t finish(std::chrono::milliseconds budget, EndHooks hooks = {});
    // A change is being written on the writer's connection (after finish: one it left running).
    bool isWriting() const;

private:
    struct State;
    void kick();
    static void scheduleRetry(const std::shared_ptr<State>& state);
    static void scheduleFold(const std::shared_ptr<State>& state);
    // Folds the log whatever its length once the idle spell `spell` has lasted idleFoldSeconds.
    static void scheduleIdleFold(const std::shared_ptr<State>& state, std::uint64_t spell);
    // Queues a turn of the writer when it has work and none is queued. Under the state's lock.
    static void wake(const std::shared_ptr<State>& state);
    static void step(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
};

} // namespace tandle
