#include "core/storage/HistoryWriter.h"

#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/storage/WriteOrder.h"
#include "core/support/Executor.h"
#include "core/support/Log.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace tandle {

struct HistoryWriter::State {
    struct Queued {
        ChangeId id = 0;
        std::unordered_set<Uuid> keys;
        bool barrier = false;
        bool heavy = false;
        bool reopening = false;
        bool bookkeeping = false;
        bool waiting = false; // refused; tried again at the next retry
        int refusals = 0;     // for a reason no retry changes
        std::function<Outcome(SQLiteHistoryDatabase&)> write;
        std::function<void(ChangeId)> landed;
    };

    SQLiteHistoryDatabase* database = nullptr;
    Executor* executor = nullptr;

    // Guards what follows, up to the handlers.
    std::mutex mutex;
    std::condition_variable settled; // nothing runs on the connection any more
    std::deque<Queued> queue;        // oldest first
    ChangeId nextId = 1;
    ChangeId running = 0;   // the change being written
    bool busy = false;      // something runs on the connection (a change, the upkeep, writeNow)
    bool scheduled = false; // a step is queued on the executor
    bool stopped = false;
    bool abandoned = false;          // the end did not wait for the change being written
    bool ownWorkRunning = false;     // the upkeep or a bookkeeping change runs on the connection
    bool ownWorkInterrupted = false; // the end stopped it: not a refusal, not tried again
    // Told on the writer's thread when that change returns.
    std::function<void(bool written)> lateEnd;
    bool upkeepOwed = true;
    bool upkeepWaiting = false; // the upkeep failed; it waits for the retry too
    bool probeOwed = true;
    // The log is to be folded once the upkeep is done; `foldRetry`: again after a reader held
    // it back, with foldDelay the wait before the next such try.
    bool foldOwed = false;
    bool foldRetry = false;
    double foldDelay = firstFoldRetrySeconds;
    // Moved by new work (a change queued, the upkeep asked for): it ends the writer's idle spell.
    std::uint64_t spell = 1;
    // The spell whose idle time is up: its fold takes the log whatever its length (0: none).
    std::uint64_t wholeFoldSpell = 0;
    int refusals = 0;             // in a row, for the retry's back-off
    std::int64_t dataVersion = 0; // the writer connection's, as last read
    std::atomic<std::int64_t> outsideVersion = 0;

    // whenTried: the newest change queued when it was asked, with what to run then.
    std::vector<std::pair<ChangeId, std::function<void()>>> tried;

    // Main thread only.
    bool retryScheduled = false;
    bool foldScheduled = false;
    std::uint64_t idleFoldTimer = 0; // the spell whose idle fold is timed
    bool handlersOff = false;
    std::function<void(const StorageFault&, ChangeId)> onRefused;
    std::function<void()> onSavedAgain;
    std::function<void(const StorageFault&, ChangeId)> onGivenUp;
    std::function<void()> onOutsideChange;
    std::function<void()> onFileReplaced;
    std::function<void(bool)> onIndexSettled;

    std::vector<writeOrder::Entry> entries() const {
        std::vector<writeOrder::Entry> all;
        all.reserve(queue.size());
        for (const auto& queued : queue)
            all.push_back(
                {&queued.keys, queued.barrier, queued.waiting, queued.heavy, queued.reopening});
        return all;
    }
    std::optional<std::size_t> nextChange() const {
        const auto all = entries();
        return writeOrder::next(all);
    }
    bool hasWork() const {
        return !stopped && !busy &&
               (nextChange() || probeOwed || (upkeepOwed && !upkeepWaiting) || foldOwed);
    }
    std::size_t changeCount() const {
        return static_cast<std::size_t>(std::count_if(
            queue.begin(), queue.end(), [](const Queued& q) { return !q.bookkeeping; }));
    }
    bool anyWaiting() const {
        return std::any_of(queue.begin(), queue.end(), [](const Queued& q) { return q.waiting; });
    }
    // Hands to the main queue what waited for changes that have all been tried by now.
    void settleTried(const std::shared_ptr<State>& self) {
        for (auto it = tried.begin(); it != tried.end();) {
            const ChangeId upTo = it->first;
            const bool untried = std::any_of(queue.begin(), queue.end(), [&](const Queued& q) {
                return q.id <= upTo && !q.waiting;
            });
            if (untried) {
                ++it;
                continue;
            }
            toMain(self, [done = std::move(it->second)](State&) { done(); });
            it = tried.erase(it);
        }
    }
    std::deque<Queued>::iterator find(ChangeId id) {
        return std::find_if(queue.begin(), queue.end(),
                            [id](const Queued& q) { return q.id == id; });
    }
    // Posts `task` to the main queue, to run while the writer's owner is there.
    void toMain(const std::shared_ptr<State>& self, std::function<void(State&)> task) {
        executor->postMain([self, task = std::move(task)] {
            if (!self->handlersOff)
                task(*self);
        });
    }
};

HistoryWriter::HistoryWriter(SQLiteHistoryDatabase& database, Executor& executor)
    : state_(std::make_shared<State>()) {
    state_->database = &database;
    state_->executor = &executor;
    state_->dataVersion = database.outsideVersion();
    // A copy of the log that has ended is followed by the rest of the fold.
    database.copyLogApart([&executor, state = state_](std::function<void()> task) {
        executor.runInBackground(TaskPriority::utility, [state, task = std::move(task)] {
            task();
            std::lock_guard lock(state->mutex);
            state->foldOwed = true;
            wake(state);
        });
    });
}

HistoryWriter::~HistoryWriter() {
    {
        std::unique_lock lock(state_->mutex);
        state_->stopped = true;
        state_->handlersOff = true;
        state_->settled.wait(lock, [this] { return !state_->busy; });
    }
    // The executor may go before the database: the log is copied on the database's own thread.
    // Outside the writer's lock, as everywhere: a change holds the connection's, then asks for it.
    state_->database->copyLogApart({});
}

HistoryWriter::ChangeId HistoryWriter::queue(Change change) {
    std::lock_guard lock(state_->mutex);
    State::Queued queued;
    queued.id = state_->nextId++;
    queued.keys.insert(change.keys.begin(), change.keys.end());
    queued.barrier = change.barrier;
    queued.heavy = change.heavy;
    queued.reopening = change.reopening;
    queued.bookkeeping = change.bookkeeping;
    queued.write = std::move(change.write);
    queued.landed = std::move(change.landed);
    const ChangeId id = queued.id;
    state_->queue.push_back(std::move(queued));
    ++state_->spell;
    if (state_->hasWork() && !state_->scheduled) {
        state_->scheduled = true;
        state_->executor->runOnWriter([state = state_] { step(state); });
    }
    return id;
}

bool HistoryWriter::takeBack(ChangeId id) {
    return takeBack(std::span(&id, 1));
}

bool HistoryWriter::takeBack(std::span<const ChangeId> ids) {
    // One lock for the whole set: the writer picks its next change under it too.
    std::lock_guard lock(state_->mutex);
    for (const auto id : ids) {
        if (state_->running == id || state_->find(id) == state_->queue.end())
            return false;
    }
    for (const auto id : ids) {
        // An id named twice is gone by its second time.
        if (const auto found = state_->find(id); found != state_->queue.end())
            state_->queue.erase(found);
    }
    state_->settleTried(state_);
    return true;
}

std::size_t HistoryWriter::queuedCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->changeCount();
}

bool HistoryWriter::isRefusing() const {
    std::lock_guard lock(state_->mutex);
    return state_->anyWaiting();
}

void HistoryWriter::setOnRefused(std::function<void(const StorageFault&, ChangeId)> handler) {
    state_->onRefused = std::move(handler);
}

void HistoryWriter::setOnSavedAgain(std::function<void()> handler) {
    state_->onSavedAgain = std::move(handler);
}

void HistoryWriter::setOnGivenUp(std::function<void(const StorageFault&, ChangeId)> handler) {
    state_->onGivenUp = std::move(handler);
}

void HistoryWriter::setOnOutsideChange(std::function<void()> handler) {
    state_->onOutsideChange = std::move(handler);
}

void HistoryWriter::setOnFileReplaced(std::function<void()> handler) {
    state_->onFileReplaced = std::move(handler);
}

void HistoryWriter::setOnIndexSettled(std::function<void(bool)> handler) {
    state_->onIndexSettled = std::move(handler);
}

void HistoryWriter::kick() {
    std::lock_guard lock(state_->mutex);
    wake(state_);
}

void HistoryWriter::wake(const std::shared_ptr<State>& state) {
    if (state->hasWork() && !state->scheduled) {
        state->scheduled = true;
        state->executor->runOnWriter([state] { step(state); });
    }
}

void HistoryWriter::whenTried(std::function<void()> done) {
    {
        std::lock_guard lock(state_->mutex);
        const bool untried = std::any_of(state_->queue.begin(), state_->queue.end(),
                                         [](const State::Queued& q) { return !q.waiting; });
        if (untried) {
            state_->tried.emplace_back(state_->nextId - 1, std::move(done));
            return;
        }
    }
    done(); // nothing to wait for
}

void HistoryWriter::retryNow() {
    {
        std::lock_guard lock(state_->mutex);
        for (auto& queued : state_->queue)
            queued.waiting = false;
        state_->upkeepWaiting = false;
    }
    kick();
}

void HistoryWriter::probe() {
    {
        std::lock_guard lock(state_->mutex);
        state_->probeOwed = true;
    }
    kick();
}

void HistoryWriter::wantUpkeep() {
    {
        std::lock_guard lock(state_->mutex);
        state_->upkeepOwed = true;
        ++state_->spell;
    }
    kick();
}

std::int64_t HistoryWriter::outsideVersion() const {
    return state_->outsideVersion.load();
}

void HistoryWriter::scheduleRetry(const std::shared_ptr<State>& state) {
    if (state->retryScheduled || state->handlersOff)
        return;
    state->retryScheduled = true;
    int refusals = 0;
    {
        std::lock_guard lock(state->mutex);
        refusals = state->refusals;
    }
    double delay = firstRetrySeconds;
    for (int i = 1; i < refusals && delay < retrySeconds; ++i)
        delay *= 2;
    state->executor->postMainAfter(std::min(delay, retrySeconds), [state] {
        if (state->handlersOff)
            return;
        state->retryScheduled = false;
        std::lock_guard lock(state->mutex);
        for (auto& queued : state->queue)
            queued.waiting = false;
        state->upkeepWaiting = false;
        if (state->hasWork() && !state->scheduled) {
            state->scheduled = true;
            state->executor->runOnWriter([state] { step(state); });
        }
    });
}

void HistoryWriter::scheduleFold(const std::shared_ptr<State>& state) {
    if (state->foldScheduled || state->handlersOff)
        return;
    state->foldScheduled = true;
    double delay = firstFoldRetrySeconds;
    {
        std::lock_guard lock(state->mutex);
        delay = state->foldDelay;
        state->foldDelay = std::min(delay * 2, foldRetrySeconds);
    }
    state->executor->postMainAfter(delay, [state] {
        if (state->handlersOff)
            return;
        state->foldScheduled = false;
        std::lock_guard lock(state->mutex);
        state->foldOwed = true;
        state->foldRetry = true;
        wake(state);
    });
}

void HistoryWriter::scheduleIdleFold(const std::shared_ptr<State>& state, std::uint64_t spell) {
    if (state->idleFoldTimer == spell || state->handlersOff)
        return;
    state->idleFoldTimer = spell;
    state->executor->postMainAfter(idleFoldSeconds, [state, spell] {
        if (state->handlersOff)
            return;
        if (state->idleFoldTimer == spell)
            state->idleFoldTimer = 0;
        std::lock_guard lock(state->mutex);
        // New work came meanwhile: its own spell is timed once the writer is idle again.
        if (state->spell != spell || !state->queue.empty())
            return;
        state->wholeFoldSpell = spell;
        state->foldOwed = true;
        wake(state);
    });
}

// One turn on the writer's thread: one change, else a look for another program's changes, else
// one slice of the upkeep, else the log folded. Each turn queues the next while work is left, so
// that a test's executor can stop between two of them.
void HistoryWriter::step(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    state->scheduled = false;
    if (state->stopped || state->busy)
        return;
    SQLiteHistoryDatabase& database = *state->database;
    const auto lookOutside = [&] {
        if (database.fileReplaced())
            state->toMain(state, [](State& s) {
                if (s.onFileReplaced)
                    s.onFileReplaced();
            });
        const auto version = database.outsideVersion();
        if (version == state->dataVersion)
            return;
        state->dataVersion = version;
        state->outsideVersion.fetch_add(1);
        lock.lock();
        state->upkeepOwed = true;
        lock.unlock();
        state->toMain(state, [](State& s) {
            if (s.onOutsideChange)
                s.onOutsideChange();
        });
    };
    if (const auto index = state->nextChange()) {
        auto& queued = state->queue[*index];
        const ChangeId id = queued.id;
        const bool reopening = queued.reopening;
        auto write = queued.write;
        state->running = id;
        state->busy = true;
        state->ownWorkRunning = queued.bookkeeping;
        lock.unlock();
        lookOutside();
        const Outcome outcome = write ? write(database) : std::nullopt;
        // A connection opened anew counts its own versions: none of them is another program's.
        const auto versionAfter =
            reopening ? std::optional(database.outsideVersion()) : std::nullopt;
        lock.lock();
        if (versionAfter)
            state->dataVersion = *versionAfter;
        if (state->abandoned) {
            // The end has counted it as not written and gone on: only whether it was written
            // after all is told, still as the one thing running on the connection.
            auto lateEnd = std::move(state->lateEnd);
            lock.unlock();
            if (lateEnd)
                lateEnd(!outcome);
            lock.lock();
            state->running = 0;
            state->busy = false;
            state->settled.notify_all();
            return;
        }
        state->running = 0;
        state->busy = false;
        state->ownWorkRunning = false;
        state->upkeepOwed = true;
        auto found = state->find(id);
        if (std::exchange(state->ownWorkInterrupted, false)) {
            // Its verdict is taken again at the next start.
            if (found != state->queue.end())
                state->queue.erase(found);
            state->settled.notify_all();
            return;
        }
        if (!outcome) {
            std::function<void(ChangeId)> landed;
            if (found != state->queue.end()) {
                landed = std::move(found->landed);
                state->queue.erase(found);
            }
            const bool savedAgain = state->refusals > 0 && !state->anyWaiting();
            if (savedAgain)
                state->refusals = 0;
            state->toMain(state, [landed = std::move(landed), savedAgain, id](State& s) {
                if (landed)
                    landed(id);
                if (savedAgain && s.onSavedAgain)
                    s.onSavedAgain();
            });
        } else {
            const bool givenUp = found != state->queue.end() && !outcome->mayPass() &&
                                 ++found->refusals >= givenUpAfter;
            if (givenUp)
                state->queue.erase(found);
            else if (found != state->queue.end())
                found->waiting = true;
            ++state->refusals;
            state->toMain(state, [state, fault = *outcome, id, givenUp](State& s) {
                if (s.onRefused)
                    s.onRefused(fault, id);
                if (givenUp && s.onGivenUp)
                    s.onGivenUp(fault, id);
                scheduleRetry(state);
            });
        }
        state->settleTried(state);
    } else if (state->probeOwed) {
        state->probeOwed = false;
        state->busy = true;
        lock.unlock();
        lookOutside();
        lock.lock();
        state->busy = false;
    } else if (state->upkeepOwed && !state->upkeepWaiting) {
        state->busy = true;
        state->ownWorkRunning = true;
        lock.unlock();
        const auto slice = database.runUpkeepSlice();
        lock.lock();
        state->busy = false;
        state->ownWorkRunning = false;
        if (slice.failed && std::exchange(state->ownWorkInterrupted, false)) {
            // What it had done was rolled back; the next start goes on with it.
            state->settled.notify_all();
            return;
        }
        if (slice.failed) {
            state->upkeepWaiting = true;
            ++state->refusals;
            state->toMain(state, [state](State&) { scheduleRetry(state); });
        } else {
            state->upkeepOwed = slice.more;
            // Idle once the upkeep is done: the log's turn.
            state->foldOwed = state->foldOwed || !slice.more;
        }
        if (slice.indexSettled)
            state->toMain(state, [trusted = *slice.indexSettled](State& s) {
                if (s.onIndexSettled)
                    s.onIndexSettled(trusted);
            });
    } else if (state->foldOwed) {
        using Fold = SQLiteHistoryDatabase::LogFold;
        state->foldOwed = false;
        const bool retry = std::exchange(state->foldRetry, false);
        const std::uint64_t spell = state->spell;
        // Whatever its length only while the spell whose idle time is up lasts: a change that
        // came since goes first, and its own spell folds the log later.
        const auto reach = std::exchange(state->wholeFoldSpell, 0) == spell
                               ? SQLiteHistoryDatabase::FoldReach::anyLog
                               : SQLiteHistoryDatabase::FoldReach::longLog;
        state->busy = true;
        state->ownWorkRunning = true;
        lock.unlock();
        const auto fold = database.foldLog(retry, reach);
        lock.lock();
        state->busy = false;
        state->ownWorkRunning = false;
        state->ownWorkInterrupted = false;
        if (fold == Fold::done || fold == Fold::shortLeft)
            state->foldDelay = firstFoldRetrySeconds;
        if (fold == Fold::heldBack)
            state->toMain(state, [state](State&) { scheduleFold(state); });
        else if (fold == Fold::shortLeft)
            state->toMain(state, [state, spell](State&) { scheduleIdleFold(state, spell); });
        // A copy under way asks for the fold again once it has ended.
    }
    state->settled.notify_all();
    wake(state);
}

HistoryWriter::Outcome
HistoryWriter::writeNow(const std::function<Outcome(SQLiteHistoryDatabase&)>& work) {
    std::unique_lock lock(state_->mutex);
    state_->settled.wait(lock, [this] { return !state_->busy; });
    state_->busy = true;
    ++state_->spell;
    lock.unlock();
    const Outcome outcome = work(*state_->database);
    lock.lock();
    state_->busy = false;
    state_->upkeepOwed = true;
    state_->settled.notify_all();
    if (state_->hasWork() && !state_->scheduled) {
        state_->scheduled = true;
        state_->executor->runOnWriter([state = state_] { step(state); });
    }
    return outcome;
}

std::size_t HistoryWriter::finish(std::chrono::milliseconds budget, EndHooks hooks) {
    using SteadyClock = std::chrono::steady_clock;
    const auto deadline = SteadyClock::now() + budget;
    SQLiteHistoryDatabase& database = *state_->database;
    // The connection's own lock is never taken under the writer's (a change running on the
    // writer's thread holds the connection's and then asks for the writer's), nor before the
    // change running has returned (it holds that lock for as long as it runs).
    std::optional<int> busyTimeout;
    std::unique_lock lock(state_->mutex);
    state_->stopped = true;
    // The writer's own work (an index slice, a verdict on the index) is not waited for: what it
    // would write is done again at the next start. Stopped takes effect before anything else
    // starts, so the interruption meets only that work.
    if (state_->busy && state_->ownWorkRunning) {
        state_->ownWorkInterrupted = true;
        database.stopWork(true);
    }
    // The change being written is waited for within the budget only: on a slow disk it may
    // outlast it, and the end must not. It is left to its thread, and counted as not written.
    const bool settled =
        state_->settled.wait_until(lock, deadline, [this] { return !state_->busy; });
    database.stopWork(false);
    state_->ownWorkInterrupted = false;
    if (!settled) {
        state_->abandoned = true;
        // The connection may be busy with the upkeep or the writer's own bookkeeping instead,
        // which no one is told of.
        const auto running = state_->find(state_->running);
        const bool changeRunning = running != state_->queue.end() && !running->bookkeeping;
        const std::size_t left = state_->changeCount();
        state_->queue.clear();
        Log::error("Store", "The end came while a change of the history was still being written; " +
                                std::to_string(left) +
                                (left == 1 ? " change was" : " changes were") +
                                " not saved before the end");
        // Told under the writer's lock, which the change running takes when it returns: what
        // it tells then comes after this.
        if (left > 0 && hooks.unsaved)
            hooks.unsaved(left);
        if (changeRunning)
            state_->lateEnd = std::move(hooks.lateEnd);
        return left;
    }
    // Each change is tried once more here, in order, as the rule allows.
    for (auto& queued : state_->queue)
        queued.waiting = false;
    while (true) {
        const auto index = state_->nextChange();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (!index || left.count() <= 0)
            break;
        auto& queued = state_->queue[*index];
        const ChangeId id = queued.id;
        const bool reopening = queued.reopening;
        auto write = queued.write;
        state_->busy = true;
        lock.unlock();
        if (!busyTimeout)
            busyTimeout = database.busyTimeout();
        database.setBusyTimeout(
            static_cast<int>(std::min<std::int64_t>(*busyTimeout, left.count())));
        const Outcome outcome = write ? write(database) : std::nullopt;
        const auto versionAfter =
            reopening ? std::optional(database.outsideVersion()) : std::nullopt;
        lock.lock();
        if (versionAfter)
            state_->dataVersion = *versionAfter;
        state_->busy = false;
        auto found = state_->find(id);
        if (found == state_->queue.end())
            continue;
        if (outcome) {
            found->waiting = true;
            continue;
        }
        auto landed = std::move(found->landed);
        const bool barrier = found->barrier;
        state_->queue.erase(found);
        // A reopening may let what was refused before it in: each is tried once more.
        if (barrier)
            for (auto& queued : state_->queue)
                queued.waiting = false;
        if (landed) {
            lock.unlock();
            landed(id);
            lock.lock();
        }
    }
    const std::size_t left = state_->changeCount();
    state_->queue.clear();
    lock.unlock();
    if (busyTimeout)
        database.setBusyTimeout(*busyTimeout);
    if (left > 0) {
        Log::error("Store",
                   std::to_string(left) +
                       (left == 1 ? " change of the history was" : " changes of the history were") +
                       " not saved before the end");
        if (hooks.unsaved)
            hooks.unsaved(left);
    }
    return left;
}

bool HistoryWriter::isWriting() const {
    std::lock_guard lock(state_->mutex);
    return state_->busy;
}

} // namespace tandle
