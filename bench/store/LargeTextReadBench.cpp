// What listing a history costs when its newest item is a 50 MB log among 10,000 texts: a page
// read (the window, and a search page that the log leads) and the store's start-up load, timed,
// with the peak resident memory they add. What reading that log whole for a paste costs, on a
// worker as the program reads it. And what saving an edit of such a log costs the main thread.
#include "bench/store/SearchHistory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThreadedExecutor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include <random>
#include <string>

#include <time.h>

using namespace tandle;

namespace {

struct LargeHistory {
    test::TempDir folder;
    Uuid log;
};

// 10,000 texts, then the log as the newest item; indexed and closed.
const LargeHistory& largeHistory() {
    static LargeHistory history;
    static bool written = false;
    if (written)
        return history;
    written = true;
    SQLiteHistoryDatabase db(history.folder / "history.sqlite3");
    (void)db.open();
    const auto words = bench::vocabulary();
    std::mt19937 random(11);
    std::vector<ClipboardItem> items;
    for (int i = 0; i < 10'000; ++i) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.text = bench::itemText(i, words, random);
        item.createdAt = Date{1.7e9 + i};
        item.sourceBundleID = "org.gnome.TextEditor";
        item.sourceAppName = "Text Editor";
        items.push_back(std::move(item));
    }
    db.insertBatch(items);
    ClipboardItem log;
    log.id = history.log = Uuid::generate();
    log.text = bench::logText(50'000'000);
    log.createdAt = Date{1.8e9};
    log.sourceBundleID = "org.gnome.Terminal";
    log.sourceAppName = "Terminal";
    db.insert(log);
    bench::buildIndex(db);
    db.close();
    return history;
}

// The newest page: with no query (the window), and with a query the log's lines hold (a search
// page it leads, found through the index).
void listPageWithLargeText(benchmark::State& state) {
    const std::string query = state.range(0) ? "request" : "";
    SQLiteHistoryDatabase db(largeHistory().folder / "history.sqlite3");
    (void)db.open();
    double peak = 0;
    std::size_t listed = 0;
    for (auto _ : state) {
        const double before = bench::residentMB("VmRSS");
        bench::resetPeakMemory();
        const auto page = db.fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all, query,
                                       std::nullopt, std::nullopt);
        peak = std::max(peak, bench::residentMB("VmHWM") - before);
        listed = page.size();
    }
    state.counters["peak_MB"] = peak;
    state.SetLabel((query.empty() ? "window, " : "search, ") + std::to_string(listed) + " listed");
}

// The log read whole for a paste (HistoryStore::loadFullText), on a worker as the program reads
// it: the time from the asking until the main queue has the text, and the CPU of every thread of
// the process meanwhile.
void readLargeTextForAPaste(benchmark::State& state) {
    const auto& folder = largeHistory().folder;
    FakeClock clock{Date{1.9e9}};
    test::ThreadedExecutor executor;
    HistoryStore store(folder.path(), HistoryStore::noLimit, executor, clock);
    store.load();
    executor.waitForBackground();
    executor.runMainPending();
    const ClipboardItem listed = store.items.get().front();
    const auto processCpuMs = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    double cpu = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<FullText> text;
        const double cpuBefore = processCpuMs();
        store.loadFullText(listed, [&text](FullText read) { text = std::move(read); });
        executor.runMainUntil([&text] { return text.has_value(); }, std::chrono::minutes(1));
        cpu += processCpuMs() - cpuBefore;
        if (!text || !text->isWhole())
            state.SkipWithError("the large text was not read whole");
        bytes = text ? text->text.size() : 0;
    }
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    store.close();
}

// The store's opening and start-up load, as the program starts.
void storeLoadWithLargeText(benchmark::State& state) {
    const auto& folder = largeHistory().folder;
    FakeClock clock{Date{1.9e9}};
    ManualExecutor executor{&clock};
    double peak = 0;
    for (auto _ : state) {
        const double before = bench::residentMB("VmRSS");
        bench::resetPeakMemory();
        HistoryStore store(folder.path(), HistoryStore::noLimit, executor, clock);
        store.load();
        peak = std::max(peak, bench::residentMB("VmHWM") - before);
        benchmark::DoNotOptimize(store.items.get().size());
        store.close();
    }
    state.counters["peak_MB"] = peak;
}

// Saving the 50 MB log from the editor, uppercased or lowercased (its size unchanged, so only a
// comparison of the whole text tells it changed) or unchanged: the main thread's time from the
// save until the window shows the text's new beginning (manual time). `worker_ms` is what the
// worker spends meanwhile (comparing and writing), until the file holds the edit.
void saveLargeTextFromTheEditor(benchmark::State& state) {
    const bool unchanged = state.range(0) == 1;
    test::TempDir folder;
    const std::string lower = bench::logText(50'000'000);
    std::string upper = lower;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    {
        SQLiteHistoryDatabase db(folder / "history.sqlite3");
        (void)db.open();
        ClipboardItem log;
        log.id = Uuid::generate();
        log.text = lower;
        log.createdAt = Date{1.8e9};
        db.insert(log);
        db.close();
    }
    FakeClock clock{Date{1.9e9}};
    ManualExecutor executor{&clock};
    HistoryStore store(folder.path(), HistoryStore::noLimit, executor, clock);
    store.load();
    double worker = 0;
    double copy = 0;
    bool toUpper = true;
    using Steady = std::chrono::steady_clock;
    for (auto _ : state) {
        const std::string& text = unchanged || !toUpper ? lower : upper;
        const std::string start = text.substr(0, 200);
        const ClipboardItem listed = store.items.get()[0];
        {
            const auto before = Steady::now();
            std::string copied = text;
            benchmark::DoNotOptimize(copied.data());
            copy += std::chrono::duration<double, std::milli>(Steady::now() - before).count();
        }
        const auto saved = Steady::now();
        store.updateText(listed, text);
        // What the main queue runs before the window shows the new beginning.
        while (store.items.get()[0].text->compare(0, start.size(), start) != 0 &&
               executor.runOneMain()) {
        }
        const auto shown = Steady::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - saved).count());
        executor.drain();
        worker += std::chrono::duration<double, std::milli>(Steady::now() - shown).count();
        toUpper = !toUpper;
    }
    state.counters["worker_ms"] = worker / static_cast<double>(state.iterations());
    // What one copy of the text costs here, for scale: the editor's buffer is handed over so.
    state.counters["copy_ms"] = copy / static_cast<double>(state.iterations());
    state.SetLabel(unchanged ? "saved unchanged" : "case changed, same size");
    store.close();
}

} // namespace

BENCHMARK(saveLargeTextFromTheEditor)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(listPageWithLargeText)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(storeLoadWithLargeText)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(readLargeTextForAPaste)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
