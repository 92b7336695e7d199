// The main thread's share of bringing the search index up to date: at an opening whose listed
// rows hold a very large text, at an opening with the index complete, at the first search after
// a bulk deletion, while typing before the index is built; how long a copy waits for the file
// while the index is built apart; and the comparison of the index with every row apart.
#include "bench/store/SearchHistory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "core/storage/SearchIndex.h"
#include "core/storage/SearchIndexCheck.h"
#include "core/storage/SessionRecord.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

using namespace tandle;

namespace {

// A history of a few thousand items whose last copy, a 50 MB log, was written but not indexed
// yet when the program quit (cleanly): the folder as the next start finds it.
const std::filesystem::path& historyWithLargeListedText() {
    static test::TempDir folder;
    static bool written = false;
    const auto& root = folder.path();
    if (written)
        return root;
    written = true;
    SQLiteHistoryDatabase db(root / "history.sqlite3");
    (void)db.open();
    const auto words = bench::vocabulary();
    std::mt19937 random(3);
    std::vector<ClipboardItem> rows;
    for (int i = 0; i < 2000; ++i) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.text = bench::itemText(i, words, random);
        item.createdAt = Date{1'600'000'000.0 + i};
        rows.push_back(std::move(item));
    }
    db.insertBatch(rows);
    db.fetchPage(1, std::nullopt, std::nullopt, ItemCategory::all, "lorem", std::nullopt,
                 std::nullopt);
    ClipboardItem log;
    log.id = Uuid::generate();
    log.text = bench::logText(50'000'000);
    log.createdAt = Date{1'700'000'000.0};
    db.insert(log);
    db.close();
    return root;
}

// A fresh copy of `from` (the history file and its session record) in `to`, as the program
// left it: its time kept, so that the session record still vouches for it.
void copyHistory(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
    const auto file = to / "history.sqlite3";
    std::filesystem::last_write_time(file,
                                     std::filesystem::last_write_time(from / "history.sqlite3"));
}

// Opens a fresh copy of `pristine` each iteration: the time the caller (the main thread) waits,
// and the memory it takes. Whether the last opening trusted the index.
bool openCopies(benchmark::State& state, const std::filesystem::path& pristine) {
    test::TempDir work;
    const auto copy = work / "history";
    double peakMB = 0;
    bool indexReady = false;
    for (auto _ : state) {
        state.PauseTiming();
        copyHistory(pristine, copy);
        const double before = bench::residentMB("VmRSS");
        bench::resetPeakMemory();
        state.ResumeTiming();
        SQLiteHistoryDatabase db(copy / "history.sqlite3");
        (void)db.open();
        state.PauseTiming();
        peakMB = std::max(peakMB, bench::residentMB("VmHWM") - before);
        indexReady = db.hasSearchIndex();
        db.close();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMB;
    return indexReady;
}

// Opening that history.
void openWithLargeListedText(benchmark::State& state) {
    const bool indexReady = openCopies(state, historyWithLargeListedText());
    state.SetLabel(indexReady ? "index ready" : "index left to a build");
}

enum class BulkChange { clearAll, clearHistory, otherProgram };

// The first search after 100,000 rows went at once: Clear All, Clear History (every row
// unprotected), or one DELETE by another program (the sqlite3 tool) while the history is open.
// Timed: that search; "change_ms" is the program's own deletion, when it made it.
void firstSearchAfterBulkDelete(benchmark::State& state) {
    const auto change = static_cast<BulkChange>(state.range(0));
    const auto pristine = bench::searchHistory(100'000).parent_path();
    test::TempDir work;
    const auto copy = work / "history";
    double changeMs = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyHistory(pristine, copy);
        SQLiteHistoryDatabase db(copy / "history.sqlite3");
        (void)db.open();
        const auto started = std::chrono::steady_clock::now();
        if (change == BulkChange::clearAll) {
            db.clearAll();
        } else if (change == BulkChange::clearHistory) {
            db.clearUnprotected();
        } else {
            sqlite3* other = nullptr;
            sqlite3_open((copy / "history.sqlite3").c_str(), &other);
            sqlite3_exec(other, "DELETE FROM items WHERE created_at < 2000000000;", nullptr,
                         nullptr, nullptr);
            sqlite3_close(other);
        }
        if (change != BulkChange::otherProgram)
            changeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 started)
                           .count();
        db.insert([] {
            ClipboardItem item;
            item.id = Uuid::generate();
            item.text = "lorem ipsum, copied after the change";
            item.createdAt = Date{1'800'000'000.0};
            return item;
        }());
        state.ResumeTiming();
        found = db.fetchPage(30, std::nullopt, std::nullopt, ItemCategory::all, "lorem",
                             std::nullopt, std::nullopt)
                    .size();
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
    static const char* const names[] = {"Clear All", "Clear History", "DELETE by sqlite3"};
    state.counters["change_ms"] = changeMs;
    state.SetLabel(std::string(names[state.range(0)]) + ", " + std::to_string(found) + " found");
}

double millisecondsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
}

void dropSearchIndex(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    sqlite3_exec(raw, "DROP TABLE items_search;", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// 10,000 items and, among them, a 50 MB log copied weeks ago: written once, index complete.
const std::filesystem::path& historyWithLargeText() {
    static test::TempDir folder;
    static bool written = false;
    const auto& root = folder.path();
    if (written)
        return root;
    written = true;
    SQLiteHistoryDatabase db(root / "history.sqlite3");
    (void)db.open();
    const auto words = bench::vocabulary();
    std::mt19937 random(3);
    std::vector<ClipboardItem> rows;
    for (int i = 0; i < 10'000; ++i) {
        ClipboardItem item;
        item.id = Uuid::generate();
        item.text = i == 3000 ? bench::logText(50'000'000) : bench::itemText(i, words, random);
        item.createdAt = Date{1'600'000'000.0 + i};
        rows.push_back(std::move(item));
    }
    db.insertBatch(rows);
    bench::buildIndex(db);
    db.close();
    return root;
}

// Copies made while the writer builds the index of that history anew (the first start after the
// index was found not to describe the file, or after an update): the build goes a slice at a
// time on the writer's connection, and a copy (one every 20 ms) is written between two slices.
// "longest_wait_ms" is the longest a copy waited to be written; "failed" the writes the file
// refused (the user would read that the copy can't be saved).
void copyWhileIndexIsBuilt(benchmark::State& state) {
    const auto& pristine = historyWithLargeText();
    test::TempDir work;
    const auto copy = work / "history";
    double buildMs = 0;
    int failed = 0;
    std::vector<double> waits;
    for (auto _ : state) {
        state.PauseTiming();
        copyHistory(pristine, copy);
        dropSearchIndex(copy / "history.sqlite3");
        SQLiteHistoryDatabase db(copy / "history.sqlite3");
        (void)db.open();
        if (!db.searchIndexBuildOwed())
            state.SkipWithError("the opening left no build");
        std::atomic<bool> done = false;
        const auto started = std::chrono::steady_clock::now();
        // The writer's turns: a slice of the upkeep whenever no copy is there to be written.
        std::thread builder([&] {
            while (db.runUpkeepSlice().more) {
            }
            done = true;
        });
        state.ResumeTiming();
        for (int i = 0; !done; ++i) {
            ClipboardItem item;
            item.id = Uuid::generate();
            item.text = "copied during the build " + std::to_string(i);
            item.createdAt = Date{1'700'000'000.0 + i};
            const auto write = std::chrono::steady_clock::now();
            if (!db.insert(item))
                ++failed;
            waits.push_back(millisecondsSince(write));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        state.PauseTiming();
        builder.join();
        buildMs = millisecondsSince(started);
        db.close();
        state.ResumeTiming();
    }
    std::sort(waits.begin(), waits.end());
    const auto at = [&](double share) {
        return waits.empty() ? 0.0 : waits[static_cast<std::size_t>(share * (waits.size() - 1))];
    };
    state.counters["longest_wait_ms"] = at(1);
    state.counters["p95_wait_ms"] = at(0.95);
    state.counters["median_wait_ms"] = at(0.5);
    state.counters["over_100ms"] = static_cast<double>(
        std::count_if(waits.begin(), waits.end(), [](double w) { return w > 100; }));
    state.counters["failed"] = failed;
    state.counters["copies"] = static_cast<double>(waits.size());
    state.counters["build_ms"] = buildMs;
}

// The history of openWithCompleteIndex and compareIndexWithRows: 100,000 items (0), 10,000 and
// a 50 MB log (1), or a million items (2), index complete.
std::filesystem::path historyWithCompleteIndex(std::int64_t which) {
    return which == 0   ? bench::searchHistory(100'000).parent_path()
           : which == 1 ? historyWithLargeText()
                        : bench::searchHistory(1'000'000).parent_path();
}

std::string historyLabel(std::int64_t which) {
    return which == 0   ? "100,000 items"
           : which == 1 ? "10,000 items, 50 MB log"
                        : "1,000,000 items";
}

// Opening a history whose index is complete: the time the caller waits, and its peak memory.
void openWithCompleteIndex(benchmark::State& state) {
    const bool indexReady = openCopies(state, historyWithCompleteIndex(state.range(0)));
    state.SetLabel(historyLabel(state.range(0)) +
                   (indexReady ? ", index ready" : ", index left to a build"));
}

// The comparison of the index with every row that an opening of a file changed behind the
// program's back owes before it trusts the index (SearchIndexCheck), on its connection apart:
// searches compare every row until it has passed.
void compareIndexWithRows(benchmark::State& state) {
    const auto file = historyWithCompleteIndex(state.range(0)) / "history.sqlite3";
    for (auto _ : state)
        if (SearchIndexCheck(file).run() != SearchIndexVerdict::describesRows)
            state.SkipWithError("the index does not describe the rows");
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.SetLabel(historyLabel(state.range(0)));
}

// Typing "quartz" (in 1 of 10,000 rows) while the index of 100,000 items is still to be built:
// the main thread's time to have each key's list, the longest of the six keys.
void typingBeforeTheIndexIsBuilt(benchmark::State& state) {
    const auto pristine = bench::searchHistory(100'000).parent_path();
    test::TempDir work;
    const auto copy = work / "history";
    const std::string word = "quartz";
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyHistory(pristine, copy);
        dropSearchIndex(copy / "history.sqlite3");
        FakeClock clock{Date{1'800'000'000.0}};
        ManualExecutor executor{&clock};
        // The background stays unrun: the index is not built while the keys are typed.
        auto store = std::make_unique<HistoryStore>(copy, HistoryStore::noLimit, executor, clock);
        store->load();
        state.ResumeTiming();
        for (std::size_t length = 1; length <= word.size(); ++length) {
            const auto key = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(store->filtered(word.substr(0, length), ItemCategory::all));
            longest = std::max(longest, millisecondsSince(key));
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["longest_key_ms"] = longest;
}

// After a run that did not end cleanly the index is compared with every row before it is
// trusted: each key typed meanwhile (the comparison never runs here), the longest wait of the
// main thread, and the store's close after them.
void typingBeforeTheIndexIsCompared(benchmark::State& state) {
    const auto pristine = bench::searchHistory(static_cast<int>(state.range(0))).parent_path();
    test::TempDir work;
    const auto copy = work / "history";
    double longest = 0;
    double closing = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyHistory(pristine, copy);
        const auto record = historyFile::sessionRecordPath(copy / "history.sqlite3");
        auto kept = historyFile::readSessionRecord(record);
        if (!kept) {
            state.SkipWithError("no session record");
            return;
        }
        kept->open = true;
        historyFile::writeSessionRecord(record, *kept);
        FakeClock clock{Date{1'800'000'000.0}};
        ManualExecutor executor{&clock};
        auto store = std::make_unique<HistoryStore>(copy, HistoryStore::noLimit, executor, clock);
        store->load();
        state.ResumeTiming();
        for (const std::string query :
             {"l", "lo", "lor", "lorem", "lorem ipsum", "qua", "quartz"}) {
            const auto key = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(store->filtered(query, ItemCategory::all));
            longest = std::max(longest, millisecondsSince(key));
        }
        const auto close = std::chrono::steady_clock::now();
        store.reset();
        closing = std::max(closing, millisecondsSince(close));
    }
    state.counters["longest_key_ms"] = longest;
    state.counters["close_ms"] = closing;
}

} // namespace

BENCHMARK(typingBeforeTheIndexIsCompared)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->ArgName("rows")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(copyWhileIndexIsBuilt)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(typingBeforeTheIndexIsBuilt)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(openWithLargeListedText)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(openWithCompleteIndex)
    ->DenseRange(0, 1)
    ->ArgName("history")
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(compareIndexWithRows)
    ->DenseRange(0, 2)
    ->ArgName("history")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(firstSearchAfterBulkDelete)
    ->DenseRange(0, 2)
    ->ArgName("change")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
