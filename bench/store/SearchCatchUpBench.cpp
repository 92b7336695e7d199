// The main thread's share of bringing the search index up to date: at an opening whose listed
// rows hold a very large text, and at the first search after a bulk deletion.
#include "bench/store/SearchHistory.h"
#include "core/storage/SQLiteHistoryDatabase.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <string>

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

// A fresh copy of `from` (the history file and its session record) in `to`.
void copyHistory(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// Opening that history: the time the caller (the main thread) waits, and the memory it takes.
void openWithLargeListedText(benchmark::State& state) {
    const auto& pristine = historyWithLargeListedText();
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

} // namespace

BENCHMARK(openWithLargeListedText)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(firstSearchAfterBulkDelete)
    ->DenseRange(0, 2)
    ->ArgName("change")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
