// How long the main thread is held while the history's writer is kept busy or kept out: another
// program holding the file's write lock for 10 s, a 50 MB copy being written, a 50 MB edit being
// saved, a search typed while a large copy is written. The store runs on real threads (the
// writer's turns on a thread of their own), as in the program; the user's actions run on this
// thread, each a store call timed on its own, with the main queue turning between them.
// "longest_call_ms" is the longest single store call, "longest_task_ms" the longest task of the
// main queue (landings, refusals, retries) meanwhile.
#include "bench/store/SearchHistory.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"
#include "tests/support/WriteLockHolder.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace tandle;

namespace {

using BenchClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double msOf(BenchClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The largest of the iterations' values.
void keepMax(benchmark::State& state, const char* name, double value) {
    auto& counter = state.counters[name];
    counter = std::max(counter.value, value);
}

// A history of 5,000 items as a user has it, and a store on it on real threads.
class Session {
public:
    explicit Session(const std::function<void(std::vector<ClipboardItem>&)>& more = {}) {
        SQLiteHistoryDatabase db(folder.path() / "history.sqlite3");
        (void)db.open();
        const auto words = bench::vocabulary();
        std::mt19937 random(11);
        std::vector<ClipboardItem> rows;
        for (int i = 0; i < 5000; ++i)
            rows.push_back(bench::historyItem(i, words, random));
        if (more)
            more(rows);
        db.insertFolder(bench::workTag());
        db.insertBatch(rows);
        bench::buildIndex(db);
        db.close();
        store =
            std::make_unique<HistoryStore>(folder.path(), HistoryStore::noLimit, executor, clock);
        store->load();
        executor.runMainPending();
        executor.takeLongestMainTask();
    }
    ~Session() {
        store.reset();
        executor.waitForBackground();
        executor.runMainPending();
    }

    // Runs one store call and keeps the longest.
    void timed(const std::function<void()>& call) {
        const auto began = BenchClock::now();
        call();
        const auto took = BenchClock::now() - began;
        longestCall = std::max(longestCall, took);
        ++calls;
    }

    // The user's next action, one of copy, search, star, delete, edit, tag, clear, count.
    void act(int i) {
        clock.advance(1);
        const auto& window = store->items.get();
        const auto pick = [&](std::size_t n) -> std::optional<ClipboardItem> {
            if (window.empty())
                return std::nullopt;
            return window[n % window.size()];
        };
        switch (i % 9) {
        case 0:
            timed([&] {
                store->addText("copied while the writer waits " + std::to_string(i),
                               "org.gnome.Terminal", "Terminal");
            });
            break;
        case 1:
            timed([&] { store->filtered("lorem " + std::to_string(i % 97), ItemCategory::all); });
            break;
        case 2:
            if (auto item = pick(static_cast<std::size_t>(i)))
                timed([&] { store->toggleFavorite(*item); });
            break;
        case 3:
            if (auto item = pick(static_cast<std::size_t>(i) * 7 + 3))
                timed([&] { store->deleteItem(*item); });
            break;
        case 4:
            if (auto item = pick(0); item && item->kind == ItemKind::text)
                timed([&] { store->updateText(*item, "edited " + std::to_string(i)); });
            break;
        case 5:
            if (auto item = pick(static_cast<std::size_t>(i) + 1))
                timed([&] { store->setItemFolder(*item, bench::workTag().id); });
            break;
        case 6:
            timed([&] { store->clearSource(std::string("org.gnome.Terminal")); });
            break;
        case 7:
            timed([&] {
                store->totalCount();
                store->count(std::nullopt, ItemCategory::favorites);
            });
            break;
        case 8:
            timed([&] { store->filtered("", ItemCategory::favorites); });
            break;
        }
    }

    void report(benchmark::State& state) {
        keepMax(state, "longest_call_ms", msOf(longestCall));
        keepMax(state, "longest_task_ms", msOf(executor.takeLongestMainTask()));
        keepMax(state, "calls", calls);
    }

    test::TempDir folder;
    FakeClock clock{Date{1'700'000'000.0}};
    test::ThreadedExecutor executor;
    std::unique_ptr<HistoryStore> store;
    BenchClock::duration longestCall{0};
    int calls = 0;
};

// Another program holds the write lock for 10 s; the writer waits for it as long as the
// program's busy timeout (3 s) each time. The user acts every 50 ms meanwhile, and the clear at
// the end takes everything.
void actionsWhileAnotherProgramHoldsTheLock(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        std::optional<test::WriteLockHolder> lock;
        lock.emplace(session.folder / "history.sqlite3");
        const auto until = BenchClock::now() + 10s;
        for (int i = 0; BenchClock::now() < until; ++i) {
            session.act(i);
            session.executor.runMainFor(50ms);
        }
        session.timed([&] { session.store->clearAll(); });
        const auto waiting = session.store->pendingWriteCount();
        lock.reset();
        const auto released = BenchClock::now();
        session.store->retryPendingWrites();
        session.executor.runMainUntil([&] { return session.store->pendingWriteCount() == 0; },
                                      2min);
        session.report(state);
        keepMax(state, "waiting_at_release", static_cast<double>(waiting));
        keepMax(state, "written_after_release_ms", msOf(BenchClock::now() - released));
    }
}

// A 50 MB copy is being written; the user acts every 20 ms until it is in the file.
void actionsWhileAFiftyMegabyteCopyIsWritten(benchmark::State& state) {
    const std::string log = bench::logText(50'000'000);
    for (auto _ : state) {
        Session session;
        std::string text = log;
        const auto copied = BenchClock::now();
        session.store->addText(std::move(text), "org.gnome.Console", "Console");
        const auto copyCall = BenchClock::now() - copied;
        for (int i = 0; session.store->pendingWriteCount() > 0; ++i) {
            session.act(i);
            session.executor.runMainFor(20ms);
        }
        session.report(state);
        keepMax(state, "copy_call_ms", msOf(copyCall));
        keepMax(state, "written_after_ms", msOf(BenchClock::now() - copied));
    }
}

// A 50 MB text is edited and saved; while the save runs, the views keep drawing: filtered
// lists (a new filter each time, so each reads the file) and the total count.
void listsWhileAFiftyMegabyteEditIsSaved(benchmark::State& state) {
    std::string log = bench::logText(50'000'000);
    for (auto _ : state) {
        Session session([&log](std::vector<ClipboardItem>& rows) {
            ClipboardItem large;
            large.id = Uuid::generate();
            large.text = log;
            large.createdAt = Date{1'699'999'999.0};
            rows.push_back(std::move(large));
        });
        const ClipboardItem large = session.store->items.get().front();
        std::string edited = log;
        edited.replace(0, 10, "EDITED ·· ");
        const auto saved = BenchClock::now();
        session.timed([&] { session.store->updateText(large, std::move(edited)); });
        const auto editCall = session.longestCall;
        BenchClock::duration longestFiltered{0}, longestCount{0};
        const ItemCategory categories[] = {ItemCategory::favorites, ItemCategory::images,
                                           ItemCategory::files, ItemCategory::tags};
        for (int i = 0; session.store->pendingWriteCount() > 0; ++i) {
            auto began = BenchClock::now();
            session.store->filtered(i % 5 == 4 ? "lorem " + std::to_string(i) : "",
                                    categories[i % 4]);
            longestFiltered = std::max(longestFiltered, BenchClock::now() - began);
            began = BenchClock::now();
            session.store->totalCount();
            longestCount = std::max(longestCount, BenchClock::now() - began);
            session.executor.runMainFor(10ms);
        }
        keepMax(state, "edit_call_ms", msOf(editCall));
        keepMax(state, "longest_filtered_ms", msOf(longestFiltered));
        keepMax(state, "longest_total_count_ms", msOf(longestCount));
        keepMax(state, "saved_after_ms", msOf(BenchClock::now() - saved));
        keepMax(state, "longest_task_ms", msOf(session.executor.takeLongestMainTask()));
    }
}

// A search typed (a new query every 20 ms) while a copy of state.range(0) MB is written.
void searchWhileALargeCopyIsWritten(benchmark::State& state) {
    const std::string log = bench::logText(static_cast<std::size_t>(state.range(0)) * 1'000'000);
    for (auto _ : state) {
        Session session;
        std::string text = log;
        const auto copied = BenchClock::now();
        session.store->addText(std::move(text), "org.gnome.Console", "Console");
        const auto copyCall = BenchClock::now() - copied;
        const std::string typed = "request handled";
        for (std::size_t i = 0; session.store->pendingWriteCount() > 0; ++i) {
            const auto query = typed.substr(0, 1 + i % typed.size()) + std::to_string(i / 15);
            session.timed([&] { session.store->search(query); });
            session.executor.runMainFor(20ms);
        }
        session.report(state);
        keepMax(state, "copy_call_ms", msOf(copyCall));
        keepMax(state, "written_after_ms", msOf(BenchClock::now() - copied));
    }
}

double cpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The CPU time the threads other than this one (the main thread) have used: the writer's, and
// the background threads' (the log's copy).
double otherThreadsCpuMs() {
    return cpuMs(RUSAGE_SELF) - cpuMs(RUSAGE_THREAD);
}

// The p-th share of `values` (sorted here).
double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Copies `count` small texts 50 ms apart, each timed from the call until it is in the file.
std::vector<double> smallCopiesToTheFile(Session& session, int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        session.clock.advance(1);
        const auto copied = BenchClock::now();
        session.store->addText("a small copy " + std::to_string(i), "org.gnome.TextEditor",
                               "Text Editor");
        session.executor.runMainUntil([&] { return session.store->pendingWriteCount() == 0; },
                                      1min);
        times.push_back(msOf(BenchClock::now() - copied));
        session.executor.runMainFor(50ms);
    }
    return times;
}

// A 50 MB copy: how long after the call it is in the file, how long and how much CPU the writer
// works after that (indexing it for searches, the log), how long small copies made every 100 ms
// meanwhile take to reach the file, and the longest store call of the views drawn between them
// (the newest page, the counts) and main task.
void fiftyMegabyteCopyLandsAndTheWriterSettles(benchmark::State& state) {
    const std::string log = bench::logText(50'000'000);
    for (auto _ : state) {
        Session session;
        session.executor.waitForBackground();
        session.executor.runMainPending();
        session.executor.takeLongestMainTask();
        std::string text = log;
        const auto copied = BenchClock::now();
        session.store->addText(std::move(text), "org.gnome.Console", "Console");
        session.executor.runMainUntil([&] { return session.store->pendingWriteCount() == 0; },
                                      5min);
        const auto landed = BenchClock::now();
        const double cpuAtLanding = otherThreadsCpuMs();
        // Small copies while the writer works on after it, then until it is idle.
        std::vector<double> during;
        std::atomic<bool> idle = false;
        std::thread waiter([&] {
            session.executor.waitForBackground();
            idle = true;
        });
        for (int i = 0; !idle && i < 600; ++i) {
            session.clock.advance(1);
            const auto smallCopied = BenchClock::now();
            session.store->addText("copied after the large one " + std::to_string(i),
                                   "org.gnome.TextEditor", "Text Editor");
            session.executor.runMainUntil([&] { return session.store->pendingWriteCount() == 0; },
                                          1min);
            during.push_back(msOf(BenchClock::now() - smallCopied));
            // The views draw meanwhile: the newest page and the counts.
            session.timed([&] {
                session.store->filtered("", ItemCategory::all);
                session.store->totalCount();
            });
            session.executor.runMainFor(100ms);
        }
        waiter.join();
        const auto settled = BenchClock::now();
        session.executor.runMainPending();
        keepMax(state, "in_file_after_ms", msOf(landed - copied));
        keepMax(state, "writer_after_landing_ms", msOf(settled - landed));
        keepMax(state, "writer_cpu_after_landing_ms", otherThreadsCpuMs() - cpuAtLanding);
        keepMax(state, "small_copies_meanwhile", static_cast<double>(during.size()));
        keepMax(state, "small_p95_meanwhile_ms", percentile(during, 0.95));
        session.report(state);
    }
}

// Small copies beside one 50 MB row, once the writer is idle: in the session that copied it
// (restarted 0) or after a restart (1); each copy's time to the file.
void smallCopiesBesideAFiftyMegabyteRow(benchmark::State& state) {
    const std::string log = bench::logText(50'000'000);
    std::vector<double> times;
    for (auto _ : state) {
        auto session = std::make_unique<Session>();
        std::string text = log;
        session->store->addText(std::move(text), "org.gnome.Console", "Console");
        session->executor.runMainUntil([&] { return session->store->pendingWriteCount() == 0; },
                                       5min);
        session->executor.waitForBackground();
        session->executor.runMainPending();
        if (state.range(0) == 1) {
            session->store.reset();
            session->executor.waitForBackground();
            session->executor.runMainPending();
            session->store = std::make_unique<HistoryStore>(
                session->folder.path(), HistoryStore::noLimit, session->executor, session->clock);
            session->store->load();
            session->executor.waitForBackground();
            session->executor.runMainPending();
        }
        for (const double time : smallCopiesToTheFile(*session, 20))
            times.push_back(time);
    }
    state.counters["small_p50_ms"] = percentile(times, 0.5);
    state.counters["small_p95_ms"] = percentile(times, 0.95);
    state.counters["small_max_ms"] = percentile(times, 1);
}

} // namespace

BENCHMARK(fiftyMegabyteCopyLandsAndTheWriterSettles)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(smallCopiesBesideAFiftyMegabyteRow)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("restarted")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(actionsWhileAnotherProgramHoldsTheLock)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(actionsWhileAFiftyMegabyteCopyIsWritten)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(listsWhileAFiftyMegabyteEditIsSaved)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(searchWhileALargeCopyIsWritten)
    ->Arg(50)
    ->Arg(100)
    ->Arg(250)
    ->ArgName("MB")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
