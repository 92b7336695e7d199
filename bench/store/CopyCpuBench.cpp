// The CPU a small copy costs the whole process (main thread, writer and background work) when it
// is recorded into a history of 10,000 items: 300 copies of texts of a line or two, each listed
// and written before the next, as copies come at a person's pace.
#include "bench/store/SearchHistory.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

using namespace tandle;

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

constexpr int copies = 300;

void cpuPerRecordedCopy(benchmark::State& state) {
    const auto& pristine = bench::searchHistory(10'000).parent_path();
    const auto words = bench::vocabulary();
    double perCopy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::TempDir work;
        std::filesystem::copy(pristine, work / "history", std::filesystem::copy_options::recursive);
        FakeClock clock{Date{2'000'000'000.0}};
        test::ThreadedExecutor executor;
        {
            HistoryStore store(work / "history", HistoryStore::noLimit, executor, clock);
            store.load();
            // What the opening leaves to the background is done before the copies.
            executor.runMainFor(std::chrono::milliseconds(500));
            executor.waitForBackground();
            executor.runMainPending();
            std::mt19937 random(7);
            state.ResumeTiming();
            const double before = processCpuSeconds();
            for (int i = 0; i < copies; ++i) {
                clock.advance(1);
                store.addText(bench::itemText(20'000 + i, words, random), "org.gnome.TextEditor",
                              "Text Editor");
                executor.runMainUntil([&] { return store.pendingWriteCount() == 0; },
                                      std::chrono::seconds(30));
            }
            // The writer's upkeep after the last one (the log's copy) counts too.
            executor.runMainFor(std::chrono::milliseconds(300));
            executor.waitForBackground();
            executor.runMainPending();
            perCopy += (processCpuSeconds() - before) * 1000 / copies;
            state.PauseTiming();
            if (store.totalCount() != 10'000 + copies)
                state.SkipWithError("the copies were not all recorded");
            store.close();
        }
        executor.waitForBackground();
        executor.runMainPending();
        state.ResumeTiming();
    }
    state.counters["cpu_ms_per_copy"] = perCopy / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(cpuPerRecordedCopy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
