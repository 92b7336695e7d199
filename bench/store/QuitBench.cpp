// What the end of the store costs after a session of use, against a fresh start: the time
// close() takes on the main thread when nothing is owed.
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>

using namespace tandle;

namespace {

using BenchClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A session: `copies` copies of texts of every size, with searches, stars and deletions among
// them, each written before the next as a user's pace allows.
void useFor(HistoryStore& store, test::ThreadedExecutor& executor, FakeClock& clock, int copies) {
    std::mt19937 random(7);
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
    for (int i = 0; i < copies; ++i) {
        clock.advance(5);
        std::string text = std::to_string(i) + " ";
        const int size = i % 100 == 50 ? 20'000'000 : i % 10 == 9 ? 50'000 : 200;
        while (static_cast<int>(text.size()) < size)
            text += words.substr(random() % 20, 30);
        store.addText(std::move(text), "org.gnome.Terminal", "Terminal");
        if (i % 7 == 0)
            store.search(std::to_string(i) + " lor");
        if (i % 13 == 0 && !store.items.get().empty())
            store.toggleFavorite(store.items.get().front());
        if (i % 17 == 0 && store.items.get().size() > 3)
            store.deleteItem(store.items.get()[2]);
        // A user's pace: the next copy comes while the upkeep (and the log's copy) runs.
        executor.runMainUntil([&store] { return store.pendingWriteCount() == 0; }, 1min);
        executor.runMainFor(20ms);
    }
    // The upkeep between changes has ended too: nothing is owed at the end.
    executor.waitForBackground();
    executor.runMainPending();
}

void BM_QuitAfterSession(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::TempDir dir;
        FakeClock clock{Date{1'700'000'000.0}};
        test::ThreadedExecutor executor;
        auto store =
            std::make_unique<HistoryStore>(dir.path(), HistoryStore::noLimit, executor, clock);
        store->load();
        store->scheduleStartUpUpkeep();
        useFor(*store, executor, clock, copies);
        state.ResumeTiming();
        const auto began = BenchClock::now();
        store->close();
        total += std::chrono::duration<double, std::milli>(BenchClock::now() - began).count();
        state.PauseTiming();
        store.reset();
        executor.waitForBackground();
        state.ResumeTiming();
    }
    state.counters["close_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_QuitAfterSession)
    ->Arg(0)
    ->Arg(60)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
