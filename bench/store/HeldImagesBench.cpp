// The main thread's share of writing back images held while their folder refused them.
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <random>

using namespace tandle;

namespace {

constexpr std::size_t heldImages = 14;
constexpr std::size_t heldImageBytes = 4 * 1024 * 1024; // 56 MiB in all

// A history whose images folder refused heldImages copies of 4 MiB each, then came back.
struct HeldImages {
    test::TempDir folder;
    FakeClock clock{Date{1'700'000'000.0}};
    ManualExecutor executor{&clock};
    std::unique_ptr<HistoryStore> store;

    HeldImages() {
        std::ofstream(folder / "images") << "not a folder";
        store =
            std::make_unique<HistoryStore>(folder.path(), HistoryStore::noLimit, executor, clock);
        store->load();
        std::mt19937 random(7);
        for (std::size_t i = 0; i < heldImages; ++i) {
            ImageData data(heldImageBytes);
            for (auto& byte : data)
                byte = static_cast<std::uint8_t>(random());
            store->addImageInBackground(std::move(data), "com.bench", "Bench", std::nullopt,
                                        "1024×1024");
            executor.drain();
            clock.advance(1);
        }
        std::filesystem::remove(folder / "images");
        std::filesystem::create_directories(folder / "images");
    }
};

// One retry with 56 MiB held: the time the main thread spends in it and in taking its result
// back; the worker's writing is left out of the timing.
void retryWithHeldImages(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto held = std::make_unique<HeldImages>();
        state.ResumeTiming();
        held->store->retryPendingWrites();
        state.PauseTiming();
        held->executor.runBackground();
        state.ResumeTiming();
        held->executor.runMain();
        state.PauseTiming();
        if (held->store->pendingImageCount() != 0)
            state.SkipWithError("the held images were not written");
        held.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(retryWithHeldImages)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
