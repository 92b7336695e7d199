// The main thread's share of a search whose page the reader apart could not read (its connection
// failed, or a reopening closed it): at 100,000 items with three 30 MB texts newer than every
// match, a page of a rare word is left to the reader; what the main thread then does when the
// reader gives nothing is timed.
#include "bench/store/SearchHistory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

using namespace tandle;

namespace {

constexpr double newest = 2'000'000'000.0;

// A copy of the search history of n items with three 30 MB logs copied last.
const test::TempDir& historyWithLargeTexts(int n) {
    static std::map<int, std::unique_ptr<test::TempDir>> folders;
    auto& folder = folders[n];
    if (folder)
        return *folder;
    folder = std::make_unique<test::TempDir>();
    std::filesystem::copy_file(bench::searchHistory(n), *folder / "history.sqlite3");
    SQLiteHistoryDatabase db(*folder / "history.sqlite3");
    (void)db.open();
    bench::buildIndex(db); // a copy: its index is compared with the rows first
    for (int i = 0; i < 3; ++i) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.kind = ItemKind::text;
        item.text = bench::logText(30 * 1024 * 1024) + " log " + std::to_string(i);
        item.createdAt = Date{newest + i};
        db.insert(item);
    }
    // A search takes the new rows into the index, as the store's would.
    db.fetchPage(1, std::nullopt, std::nullopt, ItemCategory::all, "quartz", std::nullopt,
                 std::nullopt);
    db.close();
    return *folder;
}

// Each run: a search whose page is left to the reader, the reader's attempt with the file out of
// its reach (it gives nothing), then, timed, the main thread taking that answer in.
void landPageTheReaderCouldNotRead(benchmark::State& state) {
    const auto& folder = historyWithLargeTexts(static_cast<int>(state.range(0)));
    const auto file = folder / "history.sqlite3";
    const auto aside = folder / "aside.sqlite3";
    FakeClock clock{Date{newest + 1000}};
    ManualExecutor executor{&clock};
    HistoryStore store(folder.path(), HistoryStore::noLimit, executor, clock);
    store.load();
    executor.drain(); // the start-up's work apart
    const auto outOfReach = [&](auto&& work) {
        std::filesystem::rename(file, aside);
        work();
        std::filesystem::rename(aside, file);
    };
    const char* const words[] = {"quartz", "№5"};
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.resetToInitialPage();
        outOfReach([&] { executor.drain(); }); // readings still queued, made stale above
        store.search(words[i++ % 2]);
        if (!store.isSearchingApart()) {
            state.SkipWithError("the page was not left to the reader");
            break;
        }
        outOfReach([&] { executor.runNewestBackground(); });
        state.ResumeTiming();
        executor.runMain();
    }
    outOfReach([&] { executor.drain(); });
}

} // namespace

BENCHMARK(landPageTheReaderCouldNotRead)
    ->Arg(100'000)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
