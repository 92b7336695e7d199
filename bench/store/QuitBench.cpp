// What the end of the store costs after a session of use, against a fresh start: the time
// close() takes on the main thread when nothing is owed; after 200 small copies, at once and once
// the store has been left idle; and after one large copy, at once and once the writer has been
// idle a while, with the size its log has on disk at the close.
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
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

// A store opened in a temp folder as the program opens its history, its start-up upkeep begun,
// on real threads.
struct Run {
    Run() {
        store->load();
        store->scheduleStartUpUpkeep();
    }
    // The size of the history's log on disk now.
    std::uintmax_t logBytes() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(dir / "history.sqlite3-wal", error);
        return error ? 0 : size;
    }
    // The close alone is timed; the store then goes and its background work ends, untimed.
    double timedClose(benchmark::State& state) {
        state.ResumeTiming();
        const auto began = BenchClock::now();
        store->close();
        const double ms =
            std::chrono::duration<double, std::milli>(BenchClock::now() - began).count();
        state.PauseTiming();
        store.reset();
        executor.waitForBackground();
        state.ResumeTiming();
        return ms;
    }

    test::TempDir dir;
    FakeClock clock{Date{1'700'000'000.0}};
    test::ThreadedExecutor executor;
    std::unique_ptr<HistoryStore> store =
        std::make_unique<HistoryStore>(dir.path(), HistoryStore::noLimit, executor, clock);
};

void BM_QuitAfterSession(benchmark::State& state) {
    const int copies = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Run run;
        useFor(*run.store, run.executor, run.clock, copies);
        total += run.timedClose(state);
    }
    state.counters["close_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_QuitAfterSession)
    ->Arg(0)
    ->Arg(60)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// 200 small copies, each once the writer is done with the one before (its upkeep and its log's
// turn included), then the close: at once (argument 0), or once the store has been left idle for
// `state.range(0)` ms. How long the close takes, and how large the log it found ("wal_KB").
void BM_QuitAfterSmallCopies(benchmark::State& state) {
    const auto idle = std::chrono::milliseconds(state.range(0));
    double total = 0;
    double walKB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Run run;
        auto& store = *run.store;
        // Each change's turns on the writer and what they hand to the main thread, in turn.
        const auto done = [&run, &store] {
            do {
                run.executor.waitForBackground();
            } while (run.executor.runMainPending() > 0 || store.pendingWriteCount() > 0);
        };
        done();
        for (int i = 0; i < 200; ++i) {
            run.clock.advance(1);
            store.addText("small copy " + std::to_string(i) + " of a session",
                          "org.gnome.TextEditor", "Text Editor");
            done();
        }
        run.executor.runMainFor(idle);
        walKB += static_cast<double>(run.logBytes()) / 1024;
        total += run.timedClose(state);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["close_ms"] = total / runs;
    state.counters["wal_KB"] = walKB / runs;
}
BENCHMARK(BM_QuitAfterSmallCopies)
    ->Arg(0)
    ->Arg(15'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A 50 MB text copied and written, then the close: at once (argument 0), or once the store has
// been left alone until its log has stayed short (2 MB at most) and unchanged on disk for a
// second, for at most `state.range(0)` ms ("idle_s": how long that took; the upkeep indexes the
// text meanwhile). How long the close takes, and how large the log it found ("wal_MB").
void BM_QuitAfterLargeWrite(benchmark::State& state) {
    const auto idle = std::chrono::milliseconds(state.range(0));
    double total = 0;
    double walMB = 0;
    double idleSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Run run;
        auto& store = *run.store;
        run.executor.runMainPending();
        std::mt19937 random(11);
        std::string text;
        text.reserve(50'000'000);
        while (text.size() < 50'000'000)
            text += static_cast<char>('a' + random() % 26);
        store.addText(std::move(text), "org.gnome.Terminal", "Terminal");
        run.executor.runMainUntil([&store] { return store.pendingWriteCount() == 0; }, 5min);
        const auto idleFrom = BenchClock::now();
        // Short and unchanged for a second on end: the upkeep's slices, while they last, change
        // it; what the writer leaves once idle is at most that short.
        std::optional<BenchClock::time_point> steadySince;
        std::uintmax_t lastSize = 0;
        if (idle.count() > 0)
            run.executor.runMainUntil(
                [&] {
                    const auto now = run.logBytes();
                    if (now > 2'000'000 || now != lastSize || !steadySince) {
                        lastSize = now;
                        steadySince = BenchClock::now();
                        return false;
                    }
                    return BenchClock::now() - *steadySince > 1s;
                },
                idle);
        idleSeconds += std::chrono::duration<double>(BenchClock::now() - idleFrom).count();
        walMB += static_cast<double>(run.logBytes()) / 1e6;
        total += run.timedClose(state);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["close_ms"] = total / runs;
    state.counters["wal_MB"] = walMB / runs;
    state.counters["idle_s"] = idleSeconds / runs;
}
BENCHMARK(BM_QuitAfterLargeWrite)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QuitAfterLargeWrite)->Arg(240'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
