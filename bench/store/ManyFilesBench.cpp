// One copy of 5,000 files: recorded with addFiles (one transaction, one redraw) against one
// addFile per file. The time is what the main thread is held for.
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace tandle;

namespace {

// Fills the list on the first call only: later calls return those same paths whatever folder and
// count they pass, so another count needs a list of its own.
const std::vector<std::filesystem::path>& copiedFiles(const test::TempDir& folder, int count) {
    static std::vector<std::filesystem::path> paths;
    if (!paths.empty())
        return paths;
    std::filesystem::create_directories(folder / "copied");
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder / "copied" / ("photo " + std::to_string(i) + ".jpg"));
        // Each file holds its own index as text, so "photo 12.jpg" contains "12".
        std::ofstream(paths.back()) << i;
    }
    return paths;
}

void recordFiles(benchmark::State& state, bool together) {
    // Static because the cached paths point into this folder: it must outlive the first benchmark
    // for the second to find its files.
    static test::TempDir source;
    const auto& paths = copiedFiles(source, 5000);
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder and store for each iteration, so no round meets the records of an earlier
        // one.
        auto folder = std::make_unique<test::TempDir>();
        FakeClock clock;
        ManualExecutor executor(&clock);
        HistoryStore store(folder->path(), HistoryStore::noLimit, executor, clock);
        store.load();
        int redraws = 0;
        // Connected after load(), so changes signalled while loading are not counted.
        auto counted = store.items.changed.connect([&redraws](const auto&) { ++redraws; });
        state.ResumeTiming();
        if (together) {
            store.addFiles(paths, std::string("org.gnome.Nautilus"), std::string("Files"));
        } else {
            for (const auto& path : paths)
                store.addFile(path, std::string("org.gnome.Nautilus"), std::string("Files"));
        }
        state.PauseTiming();
        // Assigned, not summed: the counter shows the last iteration's redraws.
        state.counters["redraws"] = redraws;
        state.ResumeTiming();
    }
}

void BM_FiveThousandFilesTogether(benchmark::State& state) {
    recordFiles(state, true);
}
void BM_FiveThousandFilesOneByOne(benchmark::State& state) {
    recordFiles(state, false);
}
BENCHMARK(BM_FiveThousandFilesTogether)->Unit(benchmark::kMillisecond)->Iterations(5);
// Two iterations already make 10,000 addFile calls.
BENCHMARK(BM_FiveThousandFilesOneByOne)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
