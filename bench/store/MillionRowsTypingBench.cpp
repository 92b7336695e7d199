// What the main thread does while a query is typed into a history of a million items, on real
// threads as in the program: each key's first page (with the counts a view shows beside it),
// the pages read apart landing, and, for a history an earlier version wrote, its first opening
// and the keys typed while its search index is built anew. "longest_main_ms" is the longest any
// single key or task held the main thread, "longest_key_cpu_ms" the most processor time a key
// took (what the machine's other work adds to the first is not in it); "settled_ms" how long
// after the last key the page of the whole query was in.
#include "bench/store/SearchHistory.h"
#include "core/storage/SessionRecord.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

using namespace tandle;

namespace {

using namespace std::chrono_literals;
using BenchClock = std::chrono::steady_clock;

constexpr auto keyInterval = 15ms;

double msSince(BenchClock::time_point began) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - began).count();
}

double ms(test::ThreadedExecutor::Duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The queries typed: fourteen keys of two words that many rows hold one by one and none hold in
// that order, and a two-word query beyond ASCII that no row holds.
const char* const queries[] = {"ipsum lorem qu", "Straße hello"};

// The filter of the view the keys are typed into.
const ItemCategory categories[] = {ItemCategory::all, ItemCategory::favorites, ItemCategory::files};
const char* const categoryNames[] = {"All", "Favorites", "Files"};

// The processor time this thread has had, in milliseconds: a wait of a loaded machine's is not
// in it.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The longest single hold of the main thread, and what held it; and the most processor time one
// key's handling took.
struct Longest {
    double ms = 0;
    std::string what;
    double cpuMs = 0;
    void note(double took, const std::string& by) {
        if (took > ms) {
            ms = took;
            what = by;
        }
    }
};

// One key: the view's first page of the query typed so far, and the count of its chosen category
// (the side dock's chip) and the capped one (the popover's tab).
void typeKey(HistoryStore& store, const std::string& query, ItemCategory category,
             Longest& longest) {
    const auto began = BenchClock::now();
    const double cpu = threadCpuMs();
    benchmark::DoNotOptimize(store.filtered(query, category));
    benchmark::DoNotOptimize(store.count(std::nullopt, category));
    benchmark::DoNotOptimize(store.countUpTo(100, category));
    longest.note(msSince(began), "key \"" + query + "\"");
    longest.cpuMs = std::max(longest.cpuMs, threadCpuMs() - cpu);
}

// Types `query` a key every 15 ms, the main queue turning in between; then waits for the page of
// the whole query. The milliseconds that took after the last key; negative past a minute.
double typeQuery(test::ThreadedExecutor& executor, HistoryStore& store, const std::string& query,
                 ItemCategory category, Longest& longest) {
    executor.takeLongestMainTask();
    for (std::size_t length = 1; length <= query.size(); ++length) {
        // A key is a whole character: the bytes of "ß" come as one.
        if (length < query.size() && (static_cast<unsigned char>(query[length]) & 0xC0) == 0x80)
            continue;
        const auto key = BenchClock::now();
        typeKey(store, query.substr(0, length), category, longest);
        executor.runMainFor(keyInterval - (BenchClock::now() - key));
    }
    const auto last = BenchClock::now();
    const bool settled = executor.runMainUntil([&store] { return !store.isSearchingApart(); }, 60s);
    const double settledMs = msSince(last);
    longest.note(ms(executor.takeLongestMainTask()), "a task on the main queue");
    return settled ? settledMs : -1;
}

// The keys typed into a view showing all items, favourites or files, the history opened after a
// clean close (its index trusted), or after a crash (its index compared with every row apart
// while the keys come).
void typeAtMillionRows(benchmark::State& state) {
    const auto category = categories[state.range(0)];
    const std::string query = queries[state.range(1)];
    const bool afterCrash = state.range(2) != 0;
    const auto& history = bench::searchHistory(1'000'000);
    test::TempDir work;
    const auto folder = work / "history";
    Longest longest;
    double settledMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::copyHistoryAsLeft(history, folder);
        if (afterCrash) {
            const auto record = historyFile::sessionRecordPath(folder / "history.sqlite3");
            auto left =
                historyFile::readSessionRecord(record).value_or(historyFile::SessionRecord{});
            left.open = true;
            historyFile::writeSessionRecord(record, left);
        }
        auto executor = std::make_unique<test::ThreadedExecutor>();
        auto store = std::make_unique<HistoryStore>(folder, HistoryStore::noLimit, *executor,
                                                    SystemClock::shared());
        store->load();
        store->scheduleStartUpUpkeep();
        executor->runMainFor(afterCrash ? 100ms : 1s);
        if (!afterCrash) {
            // A steady state: the same query typed once before.
            Longest warming;
            typeQuery(*executor, *store, query, category, warming);
            store->resetToInitialPage();
            executor->runMainFor(200ms);
        }
        state.ResumeTiming();
        settledMs = typeQuery(*executor, *store, query, category, longest);
        state.PauseTiming();
        store->close();
        store.reset();
        executor.reset();
        state.ResumeTiming();
    }
    state.counters["longest_main_ms"] = longest.ms;
    state.counters["longest_key_cpu_ms"] = longest.cpuMs;
    state.counters["settled_ms"] = settledMs;
    state.SetLabel(std::string(categoryNames[state.range(0)]) + ", \"" + query + "\"" +
                   (afterCrash ? ", after a crash" : "") + "; longest: " + longest.what);
}

// A copy of the search history of n items as the previous version left it: its search index of
// an earlier format, to be made anew by the first opening of this one.
void writePreviousVersionHistory(int n, const std::filesystem::path& folder) {
    bench::copyHistoryAsLeft(bench::searchHistory(n), folder);
    sqlite3* raw = nullptr;
    sqlite3_open((folder / "history.sqlite3").c_str(), &raw);
    sqlite3_exec(raw, "UPDATE items_search_state SET format = 1;", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    bench::writtenOut(folder / "history.sqlite3");
}

// The first opening of that history: the store made and its first page listed, then keys typed
// (a query every 15 ms a key, over and over) while the index is built anew, until a search is
// answered by the index again (at most two minutes). "open_ms" is the opening's hold of the main
// thread, "longest_main_ms" the longest of any key or task after it, "rebuilt_s" how long the
// index took to serve.
void openPreviousVersion(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    test::TempDir work;
    const auto folder = work / "history";
    double openMs = 0;
    double rebuiltS = -1;
    Longest longest;
    for (auto _ : state) {
        state.PauseTiming();
        writePreviousVersionHistory(n, folder);
        auto executor = std::make_unique<test::ThreadedExecutor>();
        state.ResumeTiming();
        const auto opened = BenchClock::now();
        auto store = std::make_unique<HistoryStore>(folder, HistoryStore::noLimit, *executor,
                                                    SystemClock::shared());
        store->load();
        openMs = msSince(opened);
        state.PauseTiming();
        store->scheduleStartUpUpkeep();
        const auto began = BenchClock::now();
        while (BenchClock::now() - began < 120s) {
            typeQuery(*executor, *store, "lorem quartz", ItemCategory::all, longest);
            // Served by the index: a rare word's page is answered at once.
            store->resetToInitialPage();
            store->filtered("quartz", ItemCategory::all);
            if (!store->isSearchingApart()) {
                rebuiltS = msSince(began) / 1000;
                break;
            }
            executor->runMainFor(100ms);
        }
        store->close();
        store.reset();
        executor.reset();
        state.ResumeTiming();
    }
    state.counters["open_ms"] = openMs;
    state.counters["longest_main_ms"] = longest.ms;
    state.counters["longest_key_cpu_ms"] = longest.cpuMs;
    state.counters["rebuilt_s"] = rebuiltS;
    state.SetLabel("longest: " + longest.what);
}

} // namespace

BENCHMARK(typeAtMillionRows)
    ->ArgNames({"filter", "query", "crash"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({2, 1, 0})
    ->Args({0, 0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(openPreviousVersion)
    ->ArgName("items")
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
