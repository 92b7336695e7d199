// A small copy made while a 50 MB copy is being written, with the background work on a thread of
// its own as in the program: how long the main thread is held by each copy, and how long after
// it was made the small copy is listed and stored.
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

using namespace tandle;

namespace {

using BenchClock = std::chrono::steady_clock;

double millisecondsSince(BenchClock::time_point from) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - from).count();
}

// The small copy is made this long after the large one, while the large one is being written.
constexpr auto smallCopyAfter = std::chrono::milliseconds(100);

void smallCopyDuringFiftyMegabyteWrite(benchmark::State& state) {
    std::string large;
    while (large.size() < 50'000'000)
        large += "2026-12-14 12:00:00 worker " + std::to_string(large.size()) +
                 " finished a task in 12 ms\n";
    double largeMain = 0, smallMain = 0, smallListed = 0, smallStored = 0;
    for (auto _ : state) {
        test::TempDir folder;
        FakeClock clock{Date{1'600'000'000.0}};
        test::ThreadedExecutor executor;
        HistoryStore store(folder.path(), HistoryStore::noLimit, executor, clock);
        store.load();
        std::string text = large + std::to_string(state.iterations());
        const auto copied = BenchClock::now();
        store.addText(std::move(text), "org.gnome.Terminal", "Terminal");
        largeMain += millisecondsSince(copied);
        // The user copies again meanwhile; the main thread takes it as soon as it is free.
        const auto smallCopied = copied + smallCopyAfter;
        while (BenchClock::now() < smallCopied)
            std::this_thread::yield();
        const auto smallStart = BenchClock::now();
        store.addText("a small copy during it", "org.gnome.TextEditor", "Text Editor");
        smallMain += millisecondsSince(smallStart);
        smallListed += millisecondsSince(smallCopied);
        // In the file once nothing waits in memory any more.
        executor.runMainUntil([&] { return store.pendingWriteCount() == 0; },
                              std::chrono::minutes(5));
        smallStored += millisecondsSince(smallCopied);
        benchmark::DoNotOptimize(store.items.get().size());
        executor.waitForBackground();
        executor.runMainPending();
        store.close();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["large_main_ms"] = largeMain / n;
    state.counters["small_main_ms"] = smallMain / n;
    state.counters["small_listed_after_ms"] = smallListed / n;
    state.counters["small_stored_after_ms"] = smallStored / n;
}

} // namespace

BENCHMARK(smallCopyDuringFiftyMegabyteWrite)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
