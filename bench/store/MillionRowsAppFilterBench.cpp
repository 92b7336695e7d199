// What the main thread does with the popover's application filter at a large history, on real
// threads as in the program: copies arriving while an application is chosen, and the filter's
// menu opened after a copy. Each draw is what the popover asks of the store: the list of its
// filter, the chosen tab's capped count and, with an application chosen or the menu open, the
// applications with their counts. "longest_main_ms" is the longest any draw, copy or task held
// the main thread, "longest_cpu_ms" the most processor time one of them took; "counted_ms" how
// long after the last copy the applications' counts held it.
#include "bench/store/SearchHistory.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace tandle;

// Named: the benchmarks of this target are built as one unit.
namespace appFilterBench {

using namespace std::chrono_literals;
using BenchClock = std::chrono::steady_clock;

// One of the seven applications every row of a search history comes from.
const std::string chosenApp = "com.example.app3";
const std::string chosenName = "App 3";
constexpr int copies = 5;
constexpr auto betweenCopies = 300ms;

double msSince(BenchClock::time_point began) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - began).count();
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Longest {
    double ms = 0;
    double cpuMs = 0;
    std::string what;
    // Runs `step` on this (the main) thread and notes its hold.
    void time(const std::string& by, const std::function<void()>& step) {
        const auto began = BenchClock::now();
        const double cpu = threadCpuMs();
        step();
        const double took = msSince(began);
        cpuMs = std::max(cpuMs, threadCpuMs() - cpu);
        if (took > ms) {
            ms = took;
            what = by;
        }
    }
};

// The chosen application's count among the store's answer, if it is there.
std::optional<std::int64_t> chosenCount(HistoryStore& store) {
    for (const auto& source : store.sourceCounts())
        if (source.bundleID == chosenApp)
            return source.count;
    return std::nullopt;
}

// The popover drawn: its list and chosen tab's count, and the applications when `withApps`.
void draw(HistoryStore& store, const std::optional<std::string>& app, bool withApps) {
    benchmark::DoNotOptimize(
        store.filtered("", ItemCategory::all, std::nullopt, std::nullopt, app).size());
    benchmark::DoNotOptimize(store.countUpTo(100, ItemCategory::all));
    if (withApps)
        benchmark::DoNotOptimize(store.sourceCounts().size());
}

// Turns the main queue for `duration`, drawing again whenever the store says it changed, as the
// popover does.
void runAndRedraw(test::ThreadedExecutor& executor, HistoryStore& store, bool& changed,
                  const std::optional<std::string>& app, bool withApps, BenchClock::duration span,
                  Longest& longest) {
    const auto until = BenchClock::now() + span;
    while (BenchClock::now() < until) {
        executor.runMainFor(std::min<BenchClock::duration>(5ms, until - BenchClock::now()));
        if (changed) {
            changed = false;
            longest.time("a draw after a change", [&] { draw(store, app, withApps); });
        }
    }
    const double task =
        std::chrono::duration<double, std::milli>(executor.takeLongestMainTask()).count();
    if (task > longest.ms) {
        longest.ms = task;
        longest.what = "a task on the main queue";
    }
}

// Argument 0: copies arrive while the chosen application filters the list; 1: the menu of
// applications opened after each copy, "All Apps" chosen.
void appFilterAtLargeHistory(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool appChosen = state.range(1) == 0;
    const std::optional<std::string> app =
        appChosen ? std::optional<std::string>(chosenApp) : std::nullopt;
    const auto& history = bench::searchHistory(n);
    test::TempDir work;
    const auto folder = work / "history";
    Longest longest;
    double countedMs = -1;
    for (auto _ : state) {
        state.PauseTiming();
        bench::copyHistoryAsLeft(history, folder);
        auto executor = std::make_unique<test::ThreadedExecutor>();
        auto store = std::make_unique<HistoryStore>(folder, HistoryStore::noLimit, *executor,
                                                    SystemClock::shared());
        bool changed = false;
        const auto watch = store->changed.connect([&changed] { changed = true; });
        store->load();
        store->scheduleStartUpUpkeep();
        // A steady state: the popover shown and its counts in.
        draw(*store, app, true);
        Longest warming;
        runAndRedraw(*executor, *store, changed, app, true, 1s, warming);
        executor->runMainUntil([&] { return chosenCount(*store).has_value(); }, 60s);
        runAndRedraw(*executor, *store, changed, app, true, 1s, warming);
        const std::int64_t before = chosenCount(*store).value_or(0);
        state.ResumeTiming();
        auto lastCopy = BenchClock::now();
        for (int i = 0; i < copies; ++i) {
            lastCopy = BenchClock::now();
            longest.time("a copy and its draw", [&] {
                store->addText("copied while filtered " + std::to_string(i), chosenApp, chosenName);
                draw(*store, app, appChosen);
            });
            if (!appChosen) {
                runAndRedraw(*executor, *store, changed, app, false, betweenCopies / 2, longest);
                longest.time("the menu opened", [&] { draw(*store, app, true); });
            }
            runAndRedraw(*executor, *store, changed, app, true,
                         appChosen ? betweenCopies : betweenCopies / 2, longest);
        }
        const bool counted = executor->runMainUntil(
            [&] {
                if (changed) {
                    changed = false;
                    longest.time("a draw after a change", [&] { draw(*store, app, true); });
                }
                return chosenCount(*store) == before + copies;
            },
            60s);
        countedMs = counted ? msSince(lastCopy) : -1;
        state.PauseTiming();
        store->close();
        store.reset();
        executor.reset();
        state.ResumeTiming();
    }
    state.counters["longest_main_ms"] = longest.ms;
    state.counters["longest_cpu_ms"] = longest.cpuMs;
    state.counters["counted_ms"] = countedMs;
    state.SetLabel(std::string(appChosen ? "a copy while an application is chosen"
                                         : "the menu opened after a copy") +
                   "; longest: " + longest.what);
}

} // namespace appFilterBench

BENCHMARK(appFilterBench::appFilterAtLargeHistory)
    ->ArgNames({"items", "case"})
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
